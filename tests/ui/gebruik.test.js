"use strict";
// What a user of the real program ran into: the selection bar after a scan, a change of language
// halfway, numbers and the program's own texts in the page's language, toasts that hide buttons or
// vanish unread, and a report out of sight.
const assert = require("assert");
const { voorbeeldOpzet, GB } = require("./voorbeeld");

async function startE(p) {
  await p.klik('[data-kaart="schijf:E"]');
  await p.klik("#knop-start");
  await p.rust();
}

const overlapt = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

test("een keuze tijdens de scan mag na de scan gewist worden", async (p) => {
  await startE(p);
  await p.stuur("voortgang", { fase: "diep", promille: 300, gevonden: 9, tekst: "" });
  await p.klik("#knop-bekijk-nu");
  await p.rust();
  await p.page.locator('input.kies[data-id="3"]').check();
  assert.ok(await p.page.locator("#knop-wis").isDisabled(), "not while the scan runs");
  await p.stuur("scan_klaar", { aantal: 9, fout: null, gestopt: false, seconden: 12 });
  await p.rust();
  assert.ok(!(await p.page.locator("#knop-wis").isDisabled()));
  // The end-of-scan toast stands above the buttons it would otherwise hide.
  assert.ok(await p.zichtbaar("#toast"));
  const toast = await p.page.locator("#toast").boundingBox();
  for (const knop of ["#knop-herstel", "#knop-wis"]) {
    assert.ok(!overlapt(toast, await p.page.locator(knop).boundingBox()), knop + " under the toast");
  }
}, { opzet: voorbeeldOpzet() });

test("een andere taal tekent ook het lege detailvak, het verslag en de melding van de vrije ruimte", async (p) => {
  await p.klik('[data-tab="wissen"]');
  await p.stuur("vernietig_paden", ["C:\\Users\\an\\oud.txt"]);
  await p.page.locator("#v-zeker").check();
  await p.klik("#knop-v-start");
  await p.klik("#v-ja");
  await p.rust();
  await p.stuur("vernietig", { pad: "C:\\Users\\an\\oud.txt", n: 1 });
  await p.stuur("vernietig_klaar", { bezet_overgeslagen: 0, bytes: 65536, gecontroleerd: 1, gewist: 1, gewiste_ids: [], overgeslagen: [] });
  await p.klik("#knop-vr-start");
  await p.klik("#vr-ja");
  await p.rust();
  await p.stuur("wis_vrij_klaar", { letter: "E", ok: true, fout: null,
    verslag: { bytes: 3 * GB, bestanden: 3, klein: 0, passen: 1, gecontroleerd: true, gestopt: false } });
  await p.rust();
  assert.match(await p.tekst("#v-verslag"), /^Vernietigen klaar/i);

  await p.page.locator("#taalkeuze").selectOption("ar");
  await p.rust();
  const ar = await p.page.evaluate(() => ({
    klaar: t("v_klaar"), verslag: t("w_verslag", { n: telling(1), g: grootte(65536), c: telling(1) }),
    vrij: t("vr_klaar", { l: "E" }), kies: t("kies_bestand"), n: t("v_n", { n: telling(1) })
  }));
  assert.strictEqual(await p.tekst("#v-verslag h3"), ar.klaar);
  assert.strictEqual(await p.tekst("#v-verslag p"), ar.verslag);
  assert.ok((await p.tekst("#vr-melding")).startsWith(ar.vrij), await p.tekst("#vr-melding"));
  assert.strictEqual(await p.tekst("#v-n"), ar.n);
  assert.strictEqual(await p.tekst("#details"), ar.kies);
}, { opzet: voorbeeldOpzet() });

test("het verslag van het vernietigen komt in beeld", async (p) => {
  await p.klik('[data-tab="wissen"]');
  const paden = Array.from({ length: 40 }, (_, i) => `C:\\Users\\an\\oud\\bestand-${i}.txt`);
  await p.stuur("vernietig_paden", paden);
  await p.page.locator("#v-zeker").check();
  await p.klik("#knop-v-start");
  await p.klik("#v-ja");
  await p.rust();
  await p.stuur("vernietig_klaar", { bezet_overgeslagen: 0, bytes: 4096, gecontroleerd: 40, gewist: 40, gewiste_ids: [],
    overgeslagen: paden.slice(0, 30).map((x) => [x, "in gebruik"]) });
  await p.rust();
  const zichtbaar = await p.page.evaluate(() => {
    const r = document.querySelector("#v-verslag h3").getBoundingClientRect();
    return r.top >= 0 && r.bottom <= window.innerHeight;
  });
  assert.ok(zichtbaar, "the report's heading is in view");
}, { opzet: Object.assign(voorbeeldOpzet(), { viewport: { width: 1000, height: 680 } }) });

test("getallen volgen de taal van de pagina, niet die van de browser", async (p) => {
  await p.page.locator("#taalkeuze").selectOption("en");
  const uit = await p.page.evaluate(() => [telling(65536), grootte(6.4 * 1024 * 1024), telling(1234567)]);
  assert.deepStrictEqual(uit, ["65,536", "6.4 MB", "1,234,567"]);
  await p.page.locator("#taalkeuze").selectOption("de");
  assert.strictEqual(await p.page.evaluate(() => telling(65536)), "65.536");
  await p.page.locator("#taalkeuze").selectOption("nl");
  assert.strictEqual(await p.page.evaluate(() => telling(65536)), (65536).toLocaleString("nl-BE"));
}, { opzet: voorbeeldOpzet() });

test("wat de scan doorzocht blijft staan tot het gelezen kan zijn", async (p) => {
  await p.klik('[data-kaart="map"]');
  await p.rust();
  await p.klik("#knop-start");
  await p.rust();
  await p.stuur("info", { momentopnamen: 4, prullenbakken: 2 });
  await p.stuur("voortgang", { fase: "versies", promille: 1000, gevonden: 9, tekst: "" });
  await p.stuur("scan_klaar", { aantal: 9, fout: null, gestopt: false, seconden: 2 });
  await p.rust();
  assert.strictEqual(await p.tekst("#toast"), "2 prullenbak(ken) en 4 momentopname(n) doorzocht.");
  await p.tik(5990);
  assert.strictEqual(await p.tekst("#toast"), "2 prullenbak(ken) en 4 momentopname(n) doorzocht.");
  await p.tik(20);
  assert.strictEqual(await p.tekst("#toast"), "Klaar: 9 bestanden gevonden in 0:02.");
  await p.tik(3470);
  assert.ok(await p.zichtbaar("#toast"));
  await p.tik(40);
  assert.ok(!(await p.zichtbaar("#toast")));
}, { opzet: voorbeeldOpzet({ dialoog: [["\\\\nas\\foto"]] }) });

test("een schijf zonder model heet zoals de pagina schijven noemt", async (p) => {
  await p.page.locator("#taalkeuze").selectOption("en");
  await p.zet("toestellen", [{ grootte: 0, letters: "", naam: "Schijf 0", nr: 0 }, { grootte: 0, letters: "", naam: "WD Blue", nr: 1 }]);
  await p.klik('[data-kaart="toestel"]');
  await p.rust();
  assert.deepStrictEqual(await p.teksten("#toestel-lijst .keuzeknop > div:first-child"), ["Disk 0", "Disk 1 · WD Blue"]);
}, { opzet: voorbeeldOpzet() });

test("een herstart die niet gebeurde, gezegd in de taal van de pagina", async (p) => {
  await p.page.locator("#taalkeuze").selectOption("en");
  const gevallen = [
    ["Op dit systeem kan NorviSalv geen beheerdersrechten vragen.", "NorviSalv cannot ask for administrator rights on this system."],
    ["Je hebt de vraag om beheerdersrechten geweigerd.", "You declined the request for administrator rights."],
    ["No such file or directory (os error 2)", "No such file or directory (os error 2)"]
  ];
  for (const [fout, getoond] of gevallen) {
    await p.zet("herstart_beheerder", { fout });
    await p.klik("#beheer-pil");
    await p.rust();
    assert.strictEqual(await p.tekst("#toast"), getoond);
  }
});

test("Hindi, Japans, Chinees en Arabisch worden met hun eigen letters getekend", async (p) => {
  const cdp = await p.context.newCDPSession(p.page);
  await cdp.send("DOM.enable");
  await cdp.send("CSS.enable");
  const gevallen = [["hi", /Noto Sans Devanagari/], ["ja", /Noto Sans CJK JP/], ["zh", /Noto Sans CJK SC/], ["ar", /Noto (Sans|Naskh) Arabic/]];
  for (const [taal, letter] of gevallen) {
    await p.page.locator("#taalkeuze").selectOption(taal);
    const { root } = await cdp.send("DOM.getDocument");
    const { nodeId } = await cdp.send("DOM.querySelector", { nodeId: root.nodeId, selector: "#scherm-start h1" });
    const { fonts } = await cdp.send("CSS.getPlatformFontsForNode", { nodeId });
    const namen = fonts.map((f) => f.familyName);
    assert.ok(namen.some((n) => letter.test(n)), taal + ": " + namen.join(", "));
  }
}, { opzet: voorbeeldOpzet() });
