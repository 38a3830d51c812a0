"use strict";
// The page fed with what the real backend sent during real scans of fixture images (tests/ui/opname,
// recorded by tests/ui_opname.cpp): the events in their real order and form, and the real answers.
const assert = require("assert");
const { voorbeeldOpzet } = require("./voorbeeld");

async function startE(p) {
  await p.klik('[data-kaart="schijf:E"]');
  await p.klik("#knop-start");
  await p.rust();
}

test("een gewone NTFS-scan geeft geen melding en geen toast", async (p) => {
  await startE(p);
  await p.speelScan("ntfs", "scan_klaar");
  await p.rust();
  assert.deepStrictEqual(await p.teksten("#scan-meldingen .melding"), []);
  assert.ok(!(await p.zichtbaar("#toast")), "no toast during the scan");
  await p.speelScan("ntfs");
  await p.rust();
  assert.match(await p.tekst("#toast"), /^Klaar: 23 bestanden gevonden/);
  assert.ok((await p.page.locator("#lijst .rij-item").count()) > 0);
}, { opzet: voorbeeldOpzet({ scan: "ntfs" }) });

test("een NTFS-volume dat niet te openen is: melding en toast met de reden", async (p) => {
  await startE(p);
  await p.speelScan("kapot", "scan_klaar");
  await p.rust();
  assert.deepStrictEqual(await p.teksten("#scan-meldingen .melding"), ["MFT-record 0 is beschadigd"]);
  assert.strictEqual(await p.tekst("#toast"), "MFT-record 0 is beschadigd");
}, { opzet: voorbeeldOpzet({ scan: "kapot" }) });

async function rasterNaScan(p) {
  await startE(p);
  await p.speelScan("diep");
  await p.rust();
  await p.klik("#knop-raster");
  await p.rust();
}
const duimBeeld = (p, id) => p.page.locator(`#raster .tegel[data-id="${id}"] .duim img`).count();

test("het aangeklikte beeld wordt niet ingehaald door de voorbeeldplaatjes", async (p) => {
  await rasterNaScan(p);
  const duimen = await p.vastgehoudenVoorbeelden();
  assert.strictEqual(duimen.length, 2, "two workers");
  const ids = await p.page.$$eval("#raster .tegel", (t) => t.map((x) => Number(x.dataset.id)));
  const gekozen = ids.find((id) => duimen.indexOf(id) < 0);
  await p.klik(`#raster .tegel[data-id="${gekozen}"]`);
  await p.rust();
  // The thumbnails asked before the click come back; nothing newer may overtake the click.
  for (let i = 0; i < 4; i++) {
    await p.laatVoorbeeld((await p.vastgehoudenVoorbeelden()).filter((id) => id !== gekozen));
    await p.rust();
  }
  assert.doesNotMatch(await p.tekst("#voorbeeld"), /Vervangen/);
  await p.page.locator("#taalkeuze").selectOption("en");
  await p.rust();
  await p.laatVoorbeeld([gekozen]);
  await p.rust();
  assert.deepStrictEqual(await p.page.evaluate(() => window.__nep.ingehaald), []);
  assert.strictEqual(await p.page.locator("#voorbeeld img").count(), 1, await p.tekst("#voorbeeld"));
  // Then the thumbnails go on.
  await p.laatVoorbeeld(await p.vastgehoudenVoorbeelden());
  await p.rust();
  assert.ok((await p.roepen("voorbeeld")).length > 4);
}, { opzet: voorbeeldOpzet({ scan: "diep", houdVast: ["voorbeeld"] }) });

test("een ingehaald voorbeeldplaatje wordt opnieuw gevraagd zolang de tegel er staat", async (p) => {
  await rasterNaScan(p);
  const [eerste] = await p.vastgehoudenVoorbeelden();
  // The other worker's thumbnails come back at once and overtake the first one.
  for (let i = 0; i < 4; i++) {
    await p.laatVoorbeeld((await p.vastgehoudenVoorbeelden()).filter((id) => id !== eerste));
    await p.rust();
  }
  assert.deepStrictEqual(await p.page.evaluate(() => window.__nep.ingehaald), [eerste]);
  for (let i = 0; i < 80 && (await p.vastgehoudenVoorbeelden()).length; i++) {
    await p.laatVoorbeeld(await p.vastgehoudenVoorbeelden());
    await p.rust();
  }
  const gevraagd = (await p.roepen("voorbeeld")).filter((a) => a.id === eerste).length;
  assert.strictEqual(gevraagd, 2, "asked again");
  assert.strictEqual(await duimBeeld(p, eerste), 1);
}, { opzet: voorbeeldOpzet({ scan: "diep", houdVast: ["voorbeeld"] }) });
