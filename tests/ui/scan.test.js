"use strict";
const assert = require("assert");
const { voorbeeldOpzet, veel } = require("./voorbeeld");
const { scanOpname } = require("./hulp");

async function startE(p) {
  await p.klik('[data-kaart="schijf:E"]');
  await p.klik("#knop-start");
  await p.rust();
}
const boog = (p) => p.page.locator("#ring-boog").getAttribute("stroke-dashoffset");

test("voortgang: ring, fasen, gevonden, resterende en verstreken tijd", async (p) => {
  await startE(p);
  assert.ok(await p.zichtbaar("#scherm-scan"));
  assert.strictEqual(await p.tekst("#scan-titel"), "Bezig met zoeken…");
  assert.strictEqual(await p.tekst("#scan-bron"), "Lokale schijf (E:)");
  assert.strictEqual(await p.tekst("#fase-snel-naam"), "Snelle scan");
  assert.ok(await p.zichtbaar("#fase-diep"));
  assert.strictEqual(await boog(p), "326.7");
  assert.strictEqual(await p.tekst("#scan-resterend"), "–");

  await p.stuur("voortgang", { fase: "snel", promille: 500, gevonden: 1234, tekst: "" });
  assert.strictEqual(Number(await boog(p)), 163.35);
  assert.strictEqual(await p.tekst("#scan-pct"), "50%");
  assert.strictEqual(await p.tekst("#scan-gevonden"), (1234).toLocaleString("nl-BE"));
  assert.strictEqual(await p.tekst("#scan-fase"), "bestandstabel lezen");
  assert.ok(await p.page.locator("#fase-snel.bezig").count());
  await p.stuur("voortgang", { fase: "snel", promille: 1000, gevonden: 1300, tekst: "" });
  assert.ok(await p.page.locator("#fase-snel.klaar").count());

  await p.stuur("voortgang", { fase: "diep", promille: 5, gevonden: 1300, tekst: "" });
  assert.ok(await p.page.locator("#fase-diep.bezig").count());
  await p.tik(1000);
  await p.stuur("voortgang", { fase: "diep", promille: 100, gevonden: 1300, tekst: "" }); // the reference
  await p.tik(3000);
  await p.stuur("voortgang", { fase: "diep", promille: 200, gevonden: 1300, tekst: "" }); // 3 s exactly: not yet
  assert.strictEqual(await p.tekst("#scan-resterend"), "–");
  await p.tik(2000);
  await p.stuur("voortgang", { fase: "diep", promille: 300, gevonden: 1310, tekst: "sector 2048" });
  assert.strictEqual(await p.tekst("#scan-resterend"), "0:18"); // 700 × 5 s / 200
  assert.strictEqual(await p.tekst("#scan-pct"), "30%");
  assert.strictEqual(await p.tekst("#scan-bron"), "Lokale schijf (E:) · sector 2048");
  assert.strictEqual(await p.tekst("#scan-verstreken"), "0:06");
  await p.tik(1000);
  assert.strictEqual(await p.tekst("#scan-verstreken"), "0:07");
  await p.tik(60000);
  assert.strictEqual(await p.tekst("#scan-verstreken"), "1:07");

  await p.klik("#knop-stop");
  await p.rust();
  assert.deepStrictEqual(await p.roepen("stop_scan"), [{ wat: "scan" }]);
  // The start tab leads back to the running scan.
  await p.klik('[data-tab="uitleg"]');
  await p.klik('[data-tab="start"]');
  assert.ok(await p.zichtbaar("#scherm-scan"));
}, { opzet: voorbeeldOpzet() });

test("een snel-melding met tekst wordt getoond; info geeft een toast van 6 s", async (p) => {
  await startE(p);
  // The report the real scan sends for an NTFS volume whose file table cannot be read.
  const tekst = scanOpname("kapot").gebeurtenissen.find(([g, v]) => g === "voortgang" && v.fase === "snel")[1].tekst;
  await p.stuur("voortgang", { fase: "snel", promille: 1000, gevonden: 0, tekst });
  await p.stuur("voortgang", { fase: "snel", promille: 1000, gevonden: 0, tekst });
  assert.deepStrictEqual(await p.teksten("#scan-meldingen .melding"), [tekst]);
  await p.stuur("info", { schaduwkopieen: 3 });
  assert.strictEqual(await p.tekst("#toast"), "3 schaduwkopie(ën) doorzocht.");
  await p.tik(5990);
  assert.ok(await p.zichtbaar("#toast"));
  await p.tik(20);
  assert.ok(!(await p.zichtbaar("#toast")));
  await p.stuur("info", { momentopnamen: 4, prullenbakken: 2 });
  assert.strictEqual(await p.tekst("#toast"), "2 prullenbak(ken) en 4 momentopname(n) doorzocht.");
}, { opzet: voorbeeldOpzet() });

test("scan_klaar: klaar, gestopt en met fout", async (p) => {
  await startE(p);
  await p.stuur("scan_klaar", { aantal: 9, fout: null, gestopt: false, seconden: 3725 });
  await p.rust();
  assert.ok(await p.zichtbaar("#scherm-resultaten"));
  assert.strictEqual(await p.tekst("#toast"), "Klaar: 9 bestanden gevonden in 1:02:05.");
  assert.deepStrictEqual((await p.roepen("resultaten")).pop(), { filter: { soort: "alle", staten: ["goed", "deels", "overschreven", "onbekend"],
    zoek: "", map: "", herkomst: "alle", sorteer: "staat", af: false, van: 0, aantal: 200 } });
  assert.strictEqual((await p.roepen("mappen")).length, 1);
  assert.strictEqual(await p.page.locator("#lijst .rij-item").count(), 9);
  await p.tik(3490);
  assert.ok(await p.zichtbaar("#toast"));
  await p.tik(20);
  assert.ok(!(await p.zichtbaar("#toast")));
  await p.klik('[data-tab="start"]');
  assert.ok(await p.zichtbaar("#scherm-start"));
  assert.strictEqual(await p.tekst("#scan-titel"), "Zoeken klaar");
  assert.strictEqual(await p.tekst("#scan-resterend"), "0:00");
  assert.strictEqual(await boog(p), "0");

  await startE(p);
  await p.stuur("scan_klaar", { aantal: 2, fout: null, gestopt: true, seconden: 59 });
  await p.rust();
  assert.strictEqual(await p.tekst("#scan-titel"), "Zoeken gestopt");
  assert.ok(!(await p.zichtbaar("#knop-stop")));

  await p.klik('[data-tab="start"]');
  await startE(p);
  await p.stuur("scan_klaar", { aantal: 0, fout: "Toegang geweigerd tot schijf E:", gestopt: false, seconden: 0 });
  await p.rust();
  assert.ok(await p.zichtbaar("#scherm-start"));
  assert.strictEqual(await p.tekst("#toast"), "Toegang geweigerd tot schijf E:");
  await p.tik(6990);
  assert.ok(await p.zichtbaar("#toast"));
  await p.tik(20);
  assert.ok(!(await p.zichtbaar("#toast")));

  await p.zet("start_scan", { fout: "Er loopt al een scan." });
  await p.klik("#knop-start");
  await p.rust();
  assert.strictEqual(await p.tekst("#toast"), "Er loopt al een scan.");
  assert.ok(await p.zichtbaar("#scherm-start"));
}, { opzet: voorbeeldOpzet() });

test("een zachte herlading tijdens de scan houdt het aantal rijen", async (p) => {
  await startE(p);
  await p.stuur("voortgang", { fase: "diep", promille: 420, gevonden: 1000, tekst: "" });
  await p.klik("#knop-bekijk-nu");
  await p.rust();
  assert.strictEqual(await p.page.locator("#lijst .rij-item").count(), 200);
  assert.strictEqual(await p.tekst("#strip-tekst"), "zoeken op inhoud · 42% · " + (1000).toLocaleString("nl-BE"));
  assert.strictEqual(await p.page.locator("#strip-balk").getAttribute("style"), "width: 42%;");
  await p.klik("#knop-meer");
  await p.rust();
  assert.strictEqual(await p.page.locator("#lijst .rij-item").count(), 500);
  assert.deepStrictEqual((await p.roepen("resultaten")).pop().filter.van, 200);
  const voor = (await p.roepen("resultaten")).length, mappen = (await p.roepen("mappen")).length;
  await p.stuur("voortgang", { fase: "diep", promille: 430, gevonden: 1000, tekst: "" });
  await p.tik(500);
  await p.stuur("voortgang", { fase: "diep", promille: 440, gevonden: 1000, tekst: "" });
  await p.tik(390);
  assert.strictEqual((await p.roepen("resultaten")).length, voor);
  await p.tik(20);
  await p.rust();
  const r = await p.roepen("resultaten");
  assert.strictEqual(r.length, voor + 1, "one pending reload");
  assert.deepStrictEqual([r[r.length - 1].filter.van, r[r.length - 1].filter.aantal], [0, 500]);
  assert.strictEqual((await p.roepen("mappen")).length, mappen);
  assert.strictEqual(await p.page.locator("#lijst .rij-item").count(), 500);
  await p.klik("#knop-strip-stop");
  await p.klik("#knop-bekijk");
  assert.ok(await p.zichtbaar("#scherm-scan"));
  assert.deepStrictEqual(await p.roepen("stop_scan"), [{ wat: "scan" }]);
}, { opzet: voorbeeldOpzet({ vondsten: veel(1000) }) });

