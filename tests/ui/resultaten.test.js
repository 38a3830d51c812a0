"use strict";
const assert = require("assert");
const { voorbeeldOpzet, vondsten, veel } = require("./voorbeeld");

async function scanKlaar(p) {
  await p.klik('[data-tab="start"]');
  await p.klik('[data-kaart="schijf:E"]');
  await p.klik("#knop-start");
  await p.rust();
  await p.stuur("scan_klaar", { aantal: 9, fout: null, gestopt: false, seconden: 4 });
  await p.rust();
}
const laatsteFilter = async (p) => (await p.roepen("resultaten")).pop().filter;
const namen = (p) => p.teksten("#lijst .rij-item .naam");

const diep = vondsten.concat([
  Object.assign({}, vondsten[0], { id: 10, naam: "diep.jpg", map: "\\a\\b\\c\\d\\e\\f\\g" })
]);

test("voor een scan: geen lijst; daarna soort, staat, herkomst en mappen", async (p) => {
  await p.klik('[data-tab="resultaten"]');
  await p.rust();
  assert.strictEqual(await p.tekst("#leeg"), "Nog geen scan. Kies een bron op het tabblad Herstellen en start het zoeken.");
  assert.deepStrictEqual(await p.roepen("resultaten"), []);

  await scanKlaar(p);
  assert.deepStrictEqual(await p.teksten("#soorten .soortnaam"),
    ["Alles", "Foto's", "Documenten", "Video's", "Muziek", "Archieven", "Ontwerp", "Overig"]);
  assert.deepStrictEqual(await p.teksten("#soorten .aantal"), ["10", "3", "2", "1", "1", "1", "1", "1"]);
  assert.deepStrictEqual(await p.teksten("#staten .aantal"), ["5", "1", "2", "2"]);
  assert.strictEqual(await p.tekst("#res-info"), "10 bestanden · 770 MB");

  await p.klik('[data-soort="foto"]');
  await p.rust();
  assert.strictEqual((await laatsteFilter(p)).soort, "foto");
  assert.deepStrictEqual((await namen(p)).sort(), ["diep.jpg", "f000123.jpg", "vakantie-2024.jpg"]);
  assert.strictEqual(await p.page.locator("#soorten .soortknop").count(), 8, "the other categories stay");

  await p.page.locator('[data-staat="onbekend"]').uncheck();
  await p.rust();
  assert.deepStrictEqual((await laatsteFilter(p)).staten, ["goed", "deels", "overschreven"]);
  assert.deepStrictEqual((await namen(p)).sort(), ["diep.jpg", "vakantie-2024.jpg"]);
  await p.page.locator("#herkomst").selectOption("diep");
  await p.rust();
  assert.strictEqual((await laatsteFilter(p)).herkomst, "diep");
  assert.strictEqual(await p.tekst("#leeg"), "Geen bestanden die bij deze keuze passen.");
  assert.ok(await p.zichtbaar("#leeg"));
  assert.strictEqual(await p.page.locator('#soorten [data-soort="foto"].actief').count(), 1);
  assert.deepStrictEqual(await p.teksten("#herkomst option"), ["Alles", "Snelle scan", "Diepe scan", "Prullenbakken", "Vorige versie", "Bestaand bestand"]);

  await p.page.locator("#herkomst").selectOption("alle");
  await p.page.locator('[data-staat="onbekend"]').check();
  await p.klik('[data-soort="alle"]');
  await p.rust();
  // The tree: one entry per folder, indented by depth, nothing deeper than five levels.
  const boom = await p.page.$$eval("#mappenboom .boomknop", (b) => b.map((x) => [x.dataset.map, x.style.paddingInlineStart]));
  const perMap = Object.fromEntries(boom);
  assert.strictEqual(perMap[""], "6px");
  assert.strictEqual(perMap["\\Users"], "6px");
  assert.strictEqual(perMap["\\Users\\an"], "18px");
  assert.strictEqual(perMap["\\Users\\an\\Documents\\Oud"], "42px");
  assert.strictEqual(perMap["\\a\\b\\c\\d\\e\\f"], "66px");
  assert.ok(!("\\a\\b\\c\\d\\e\\f\\g" in perMap), "depth 6 is left out");
  assert.match(await p.tekst('[data-map="\\\\Users\\\\an\\\\Documents"]'), /Documents\s*3/);
  await p.klik('[data-map="\\\\Users\\\\an\\\\Documents"]');
  await p.rust();
  assert.strictEqual((await laatsteFilter(p)).map, "\\Users\\an\\Documents");
  assert.deepStrictEqual((await namen(p)).sort(), ["backup.zip", "notities.txt", "offerte.docx"]);
  assert.ok(await p.page.locator('[data-map="\\\\Users\\\\an\\\\Documents"].actief').count());
  await p.klik('#mappenboom [data-map=""]');
  await p.rust();
  assert.strictEqual(await p.page.locator("#lijst .rij-item").count(), 10);
}, { opzet: voorbeeldOpzet({ vondsten: diep }) });

test("zoeken vraagt 250 ms na de laatste toets", async (p) => {
  await scanKlaar(p);
  const voor = (await p.roepen("resultaten")).length;
  for (const teken of "VAK") {
    await p.page.locator("#zoek").press(teken === "V" ? "Shift+V" : teken);
    await p.tik(200);
  }
  assert.strictEqual((await p.roepen("resultaten")).length, voor);
  await p.tik(60);
  await p.rust();
  const r = await p.roepen("resultaten");
  assert.strictEqual(r.length, voor + 1);
  assert.strictEqual(r[voor].filter.zoek, "VAK");
  assert.deepStrictEqual(await namen(p), ["vakantie-2024.jpg"]);
}, { opzet: voorbeeldOpzet() });

test("sorteren: dezelfde kolom keert om, grootte en datum beginnen aflopend", async (p) => {
  await scanKlaar(p);
  const gevallen = [
    ["naam", "naam", false, " ▲"], ["naam", "naam", true, " ▼"], ["grootte", "grootte", true, " ▼"],
    ["gewijzigd", "gewijzigd", true, " ▼"], ["gewijzigd", "gewijzigd", false, " ▲"], ["map", "map", false, " ▲"], ["staat", "staat", false, " ▲"]
  ];
  const mappen = (await p.roepen("mappen")).length;
  for (const [kolom, sorteer, af, pijl] of gevallen) {
    await p.klik(`#kop [data-kolom="${kolom}"]`);
    await p.rust();
    const f = await laatsteFilter(p);
    assert.deepStrictEqual([f.sorteer, f.af, f.aantal], [sorteer, af, 200], kolom);
    assert.strictEqual(await p.tekst(`#kop [data-kolom="${kolom}"] .pijl`), pijl);
    assert.strictEqual(await p.page.locator("#kop .pijl:not(:empty)").count(), 1);
  }
  assert.strictEqual((await p.roepen("mappen")).length, mappen, "sorting reloads softly");
  await p.klik('#kop [data-kolom="grootte"]');
  await p.rust();
  assert.strictEqual((await namen(p))[0], "backup.zip");
}, { opzet: voorbeeldOpzet() });

test("meer tonen, alles kiezen en de selectie", async (p) => {
  await scanKlaar(p);
  assert.strictEqual(await p.page.locator("#lijst .rij-item").count(), 200);
  assert.ok(await p.zichtbaar("#knop-meer"));
  await p.klik("#knop-meer");
  await p.rust();
  assert.deepStrictEqual([(await laatsteFilter(p)).van, (await laatsteFilter(p)).aantal], [200, 300]);
  assert.strictEqual(await p.page.locator("#lijst .rij-item").count(), 450);
  assert.ok(!(await p.zichtbaar("#knop-meer")));

  assert.strictEqual(await p.tekst("#sel-tekst"), "Niets gekozen");
  assert.ok(await p.page.locator("#knop-herstel").isDisabled());
  await p.page.locator('input.kies[data-id="3"]').check();
  await p.page.locator('input.kies[data-id="4"]').check();
  assert.strictEqual(await p.tekst("#sel-tekst"), "2 gekozen · 2,0 KB");
  assert.ok(!(await p.page.locator("#knop-herstel").isDisabled()) && !(await p.page.locator("#knop-wis").isDisabled()));

  await p.page.locator('[data-staat="goed"]').uncheck();
  await p.page.locator('[data-staat="goed"]').check();
  await p.rust();
  await p.page.locator("#alles-kiezen").check();
  await p.rust();
  assert.deepStrictEqual((await p.roepen("alle_ids")).pop(), { filter: { soort: "alle", staten: ["goed", "deels", "overschreven", "onbekend"],
    zoek: "", map: "", herkomst: "alle", sorteer: "staat", af: false } });
  assert.strictEqual((await laatsteFilter(p)).aantal, 0);
  const som = veel(450).reduce((s, v) => s + v.grootte, 0);
  assert.strictEqual(await p.tekst("#sel-tekst"), "450 gekozen · " + (som / 1024).toFixed(0) + " KB");
  assert.strictEqual(await p.page.locator("input.kies:checked").count(), 200);
  await p.page.locator('input.kies[data-id="450"]').uncheck();
  assert.strictEqual(await p.tekst("#sel-tekst"), "449 gekozen · " + ((som - 1449) / 1024).toFixed(0) + " KB");
  await p.page.locator("#alles-kiezen").uncheck();
  assert.strictEqual(await p.tekst("#sel-tekst"), "Niets gekozen");
  assert.strictEqual(await p.page.locator("input.kies:checked").count(), 0);
  assert.ok(await p.page.locator("#knop-wis").isDisabled());
}, { opzet: voorbeeldOpzet({ vondsten: veel(450) }) });

const tegels = [
  { id: 1, naam: "a.jpg", map: "\\F", ext: "jpg", soort: "foto", grootte: 1000, gewijzigd: 0, staat: "goed", intact: 100, herkomst: "snel", opm: "" },
  { id: 2, naam: "b.png", map: "\\F", ext: "png", soort: "foto", grootte: 1000, gewijzigd: 0, staat: "deels", intact: 40, herkomst: "snel", opm: "" },
  { id: 3, naam: "c.jpg", map: "\\F", ext: "jpg", soort: "foto", grootte: 1000, gewijzigd: 0, staat: "overschreven", intact: 0, herkomst: "snel", opm: "" },
  { id: 4, naam: "d.jpg", map: "\\F", ext: "jpg", soort: "foto", grootte: 1000, gewijzigd: 0, staat: "overschreven", intact: 0, herkomst: "prullenbak", opm: "" },
  { id: 5, naam: "e.jpg", map: "\\F", ext: "jpg", soort: "foto", grootte: 200000000, gewijzigd: 0, staat: "goed", intact: 100, herkomst: "snel", opm: "" },
  { id: 6, naam: "f.mp4", map: "\\V", ext: "mp4", soort: "video", grootte: 5000, gewijzigd: 0, staat: "goed", intact: 100, herkomst: "snel", opm: "" },
  { id: 7, naam: "g.docx", map: "\\D", ext: "docx", soort: "document", grootte: 5000, gewijzigd: 0, staat: "goed", intact: 100, herkomst: "snel", opm: "" },
  { id: 8, naam: "h.webp", map: "\\F", ext: "webp", soort: "foto", grootte: 1000, gewijzigd: 0, staat: "goed", intact: 100, herkomst: "diep", opm: "" }
];
const PNG = require("./voorbeeld").PNG;
const beeld = { soort: "beeld", mime: "image/png", kop_klopt: true, slecht: 0, data: PNG };

test("raster: twee werkers halen voorbeeldplaatjes, en die van verdwenen tegels gaan weg", async (p) => {
  await scanKlaar(p);
  await p.klik("#knop-raster");
  await p.rust();
  assert.strictEqual(await p.page.locator("#raster .tegel").count(), 8);
  assert.strictEqual((await p.roepen("voorbeeld")).length, 2, "two workers");
  for (let i = 0; i < 4; i++) { await p.laat("voorbeeld"); await p.rust(); }
  const gevraagd = (await p.roepen("voorbeeld")).map((a) => a.id).sort();
  assert.deepStrictEqual(gevraagd, [1, 2, 4, 6, 8]);
  assert.strictEqual(await p.page.locator('#raster .tegel[data-id="1"] .duim img[src^="data:image/png;base64,"]').count(), 1);
  assert.strictEqual(await p.page.locator('#raster .tegel[data-id="6"] .duim video[src^="blob:"]').count(), 1);
  assert.strictEqual(await p.tekst('#raster .tegel[data-id="2"] .duim'), "PNG", "an error leaves the badge");
  assert.strictEqual(await p.tekst('#raster .tegel[data-id="3"] .duim'), "JPG");
  assert.strictEqual(await p.tekst('#raster .tegel[data-id="7"] .duim'), "DOCX");
  assert.strictEqual(await p.page.evaluate(() => intern.duimen.size), 4);
  // Switching back and forth reuses what was fetched; only the failed one is asked again.
  await p.klik("#knop-lijst");
  await p.klik("#knop-raster");
  await p.rust();
  await p.laat("voorbeeld");
  await p.rust();
  assert.deepStrictEqual((await p.roepen("voorbeeld")).slice(5).map((a) => a.id), [2]);
  await p.klik('[data-soort="video"]');
  await p.rust();
  assert.strictEqual(await p.page.evaluate(() => intern.duimen.size), 1);
}, { opzet: voorbeeldOpzet({ vondsten: tegels, houdVast: ["voorbeeld"],
  voorbeelden: { 1: beeld, 4: beeld, 8: beeld, 6: { soort: "video", mime: "video/mp4", kop_klopt: true, slecht: 0, data: "AAAA" } } }) });

test("weergave: groottes, tijden, datums, tellingen en de staat in de lijst", async (p) => {
  const uit = await p.page.evaluate(() => {
    const r = {};
    const groottes = [0, 1, 1023, 1024, 1536, 10 * 1024 - 52, 10 * 1024, 1048576 * 2.5, 1024 ** 4 * 3, 1024 ** 5 * 2];
    r.nl = groottes.map(grootte);
    taal = "en";
    r.en = groottes.map(grootte);
    r.datumEn = datum(1735689600);
    taal = "nl";
    r.datumNl = datum(1735689600);
    r.nul = datum(0);
    r.duur = [0, 59.4, 61, 599, 3600, 3725.6].map(duur);
    r.telling = telling(1234567);
    return r;
  });
  assert.deepStrictEqual(uit.nl, ["0 B", "1 B", "1023 B", "1,0 KB", "1,5 KB", "9,9 KB", "10 KB", "2,5 MB", "3,0 TB", "2048 TB"]);
  assert.deepStrictEqual(uit.en, ["0 B", "1 B", "1023 B", "1.0 KB", "1.5 KB", "9.9 KB", "10 KB", "2.5 MB", "3.0 TB", "2048 TB"]);
  assert.strictEqual(uit.datumNl, new Date(1735689600000).toLocaleString("nl-BE", { dateStyle: "short", timeStyle: "short" }));
  assert.strictEqual(uit.datumEn, new Date(1735689600000).toLocaleString("en-GB", { dateStyle: "short", timeStyle: "short" }));
  assert.strictEqual(uit.nul, "–");
  assert.deepStrictEqual(uit.duur, ["0:00", "0:59", "1:01", "9:59", "1:00:00", "1:02:06"]);
  assert.strictEqual(uit.telling, (1234567).toLocaleString("nl-BE"));

  await scanKlaar(p);
  const staat = (id) => p.tekst(`.rij-item[data-id="${id}"] .k-staat`);
  assert.strictEqual(await staat(2), "Deels (62%)");
  assert.strictEqual(await staat(6), "Goed", "a previous version always counts as good");
  assert.strictEqual(await staat(3), "Overschreven");
  assert.strictEqual(await p.tekst('.rij-item[data-id="2"] .tag'), "DOCX");
  assert.strictEqual(await p.tekst('.rij-item[data-id="9"] .tag'), "EXE");
}, { opzet: voorbeeldOpzet() });
