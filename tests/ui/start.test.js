"use strict";
const assert = require("assert");
const { voorbeeldOpzet, GB } = require("./voorbeeld");

const niet = voorbeeldOpzet();
niet.antwoorden.info = Object.assign({}, niet.antwoorden.info, { beheerder: false });

async function laatsteVraag(p) { const v = await p.roepen("start_scan"); return v[v.length - 1].vraag; }
async function terugNaarStart(p) {
  await p.stuur("scan_klaar", { aantal: 0, fout: "stop", gestopt: false, seconden: 0 });
  await p.rust();
}

test("zonder beheerder: kaarten, pil en herstart in plaats van scan", async (p) => {
  assert.strictEqual(await p.tekst("#beheer-pil"), "Geen beheerder");
  assert.deepStrictEqual(await p.teksten("#schijven .kaart-naam"),
    ["Windows (C:)", "Lokale schijf (E:)", "FOTO'S (F:)", "NAS (N:)", "Prullenbakken", "Map of NAS", "Hele schijf", "Schijfkopie"]);
  const e = p.page.locator('[data-kaart="schijf:E"]');
  assert.match(await e.textContent(), /NTFS · 1000 GB/);
  assert.match(await e.textContent(), /640 GB vrij van 1000 GB/);
  assert.strictEqual(await e.locator(".gebruik-vul").getAttribute("style"), "width:36%");
  assert.deepStrictEqual(await p.teksten('[data-kaart="schijf:C"] .badge'), ["WINDOWS", "SSD"]);
  assert.deepStrictEqual(await p.teksten('[data-kaart="schijf:N"] .badge'), ["NETWERK"]);
  assert.strictEqual(await p.page.locator('[data-kaart="schijf:N"] .gebruik-vul').getAttribute("style"), "width:0%");
  assert.ok(await p.page.locator("#knop-start").isDisabled());

  await p.klik('[data-kaart="schijf:E"]');
  assert.ok((await p.tekst("#gekozen")).includes("Lokale schijf (E:)"));
  assert.match(await p.tekst("#meldingen"), /Beheerdersrechten nodig/);
  await p.klik("#knop-start");
  await p.klik("#beheer-pil");
  await p.klik("#knop-admin");
  await p.rust();
  assert.deepStrictEqual(await p.roepen("herstart_beheerder"), [{ letter: "E" }, { letter: "E" }, { letter: "E" }]);
  assert.deepStrictEqual(await p.roepen("start_scan"), []);

  // The whole-disk card only offers the restart without elevation.
  await p.klik('[data-kaart="toestel"]');
  assert.match(await p.tekst("#venster"), /Een hele schijf lezen kan alleen als beheerder/);
  await p.page.locator("#venster .knop.hoofd").click();
  await p.rust();
  assert.deepStrictEqual((await p.roepen("herstart_beheerder")).pop(), { letter: null });
  assert.deepStrictEqual(await p.roepen("toestellen"), []);
}, { opzet: niet });

test("beheerder: meldingen per schijf en de ScanVraag", async (p) => {
  assert.strictEqual(await p.tekst("#beheer-pil"), "Beheerder");
  await p.klik('[data-kaart="schijf:C"]');
  const m = await p.tekst("#meldingen");
  assert.match(m, /Dit is een SSD/);
  assert.match(m, /Dit is de Windows-schijf/);
  assert.doesNotMatch(m, /Beheerdersrechten/);
  for (const rij of ["#rij-vrij", "#rij-versies", "#rij-bestaand"]) assert.ok(await p.zichtbaar(rij), rij);
  assert.ok(await p.page.locator("#opt-snel.aan").count());

  await p.klik("#opt-diep h2");
  assert.strictEqual(await p.page.locator("#opt-diep.aan").count(), 0);
  await p.klik("#opt-vrij"); // a click in the free-space row does not flip the deep option
  await p.klik("#opt-vrij");
  assert.strictEqual(await p.page.locator("#opt-diep.aan").count(), 0);

  // A drive that is not NTFS always gets the deep scan.
  await p.klik('[data-kaart="schijf:F"]');
  assert.match(await p.tekst("#meldingen"), /Bestandssysteem exFAT: de snelle scan werkt alleen op NTFS/);
  assert.ok(!(await p.zichtbaar("#rij-vrij")) && !(await p.zichtbaar("#rij-bestaand")) && (await p.zichtbaar("#rij-versies")));
  await p.klik("#knop-start");
  await p.rust();
  assert.deepStrictEqual(await laatsteVraag(p), { soort: "schijf", letter: "F", pad: null, begin: null, lengte: null, nr: null,
    diep: true, alleen_vrij: true, ook_bestaand: false, versies: true });
  assert.ok(await p.zichtbaar("#scherm-scan"));
  assert.ok(!(await p.zichtbaar("#fase-snel")), "no quick phase on exFAT");
  assert.strictEqual(await p.page.locator(".tab.actief").getAttribute("data-tab"), "start");
  await terugNaarStart(p);

  await p.klik('[data-kaart="schijf:E"]');
  await p.klik("#opt-bestaand");
  await p.klik("#opt-versies");
  await p.klik("#knop-start");
  await p.rust();
  assert.deepStrictEqual(await laatsteVraag(p), { soort: "schijf", letter: "E", pad: null, begin: null, lengte: null, nr: null,
    diep: false, alleen_vrij: true, ook_bestaand: true, versies: false });
  assert.ok(!(await p.zichtbaar("#fase-diep")));
}, { opzet: voorbeeldOpzet() });

test("netwerkschijf, map en prullenbakken", async (p) => {
  const gevallen = [
    { kaart: "schijf:N", dialoog: [], vraag: { soort: "map", letter: null, pad: "N:\\", diep: false, versies: false }, melding: /Een map doorzoeken/ },
    { kaart: "map", dialoog: ["/srv/nas/foto"], vraag: { soort: "map", letter: null, pad: "/srv/nas/foto", diep: false, versies: false }, melding: /#recycle/ },
    { kaart: "prullenbak", dialoog: [], vraag: { soort: "prullenbak", letter: null, pad: null, diep: false, versies: false }, melding: null }
  ];
  for (const g of gevallen) {
    await p.zetDialoog(g.dialoog);
    await p.klik(`[data-kaart="${g.kaart}"]`);
    await p.rust();
    if (g.melding) assert.match(await p.tekst("#meldingen"), g.melding);
    else assert.strictEqual(await p.tekst("#meldingen"), "");
    assert.ok(await p.page.locator("#opt-diep.uit").count(), g.kaart);
    await p.klik("#opt-diep h2"); // does nothing for these sources
    await p.klik("#knop-start");
    await p.rust();
    const v = await laatsteVraag(p);
    for (const k of Object.keys(g.vraag)) assert.deepStrictEqual(v[k], g.vraag[k], g.kaart + " " + k);
    assert.ok(await p.zichtbaar("#fase-snel"), g.kaart);
    assert.strictEqual(await p.tekst("#fase-snel-naam"), g.kaart === "prullenbak" ? "Prullenbakken" : "Prullenbakken en vorige versies");
    await terugNaarStart(p);
  }
  assert.deepStrictEqual(await p.dialogen(), [{ titel: "Kies de map om te doorzoeken", mappen: true, meerdere: false }]);
}, { opzet: voorbeeldOpzet() });

test("schijfkopie met meerdere delen en een kopie die niet opent", async (p) => {
  await p.zet("partities_kopie", { fout: "Kan de kopie niet openen: No such file or directory (os error 2)" });
  await p.zetDialoog(["/data/weg.img"]);
  await p.klik('[data-kaart="kopie"]');
  await p.rust();
  assert.strictEqual(await p.tekst("#toast"), "Kan de kopie niet openen: No such file or directory (os error 2)");
  assert.ok(await p.page.locator("#knop-start").isDisabled());

  await p.zet("partities_kopie", { lengte: 8 * GB, partities: [
    { nr: 1, begin: 1048576, lengte: 100 * 1048576, soort: "0x0c", bestandssysteem: "?" },
    { nr: 2, begin: 105906176, lengte: 4 * GB, soort: "0x07", bestandssysteem: "NTFS" },
    { nr: 3, begin: 5 * GB, lengte: 2 * GB, soort: "0x0b", bestandssysteem: "FAT32" }] });
  await p.zetDialoog(["/data/kopieen/laptop.img"]);
  await p.klik('[data-kaart="kopie"]');
  await p.rust();
  const d = await p.dialogen();
  assert.deepStrictEqual(d[1].filters, [{ naam: "Schijfkopie", extensies: ["img", "dd", "raw", "bin", "vhd", "iso", "001"] }, { naam: "*", extensies: ["*"] }]);
  assert.deepStrictEqual((await p.roepen("partities_kopie")).pop(), { pad: "/data/kopieen/laptop.img" });
  assert.match(await p.tekst('[data-kaart="kopie"]'), /laptop\.img/);
  assert.match(await p.tekst("#meldingen"), /Deze kopie heeft meerdere delen/);
  assert.deepStrictEqual(await p.teksten("#deel-keuze option"), ["Deel 1 · ? · 100 MB", "Deel 2 · NTFS · 4,0 GB", "Deel 3 · FAT32 · 2,0 GB"]);
  assert.strictEqual(await p.page.locator("#deel-keuze").inputValue(), "1");
  assert.ok(await p.zichtbaar("#rij-vrij"));

  await p.page.locator("#deel-keuze").selectOption("2");
  assert.match(await p.tekst("#meldingen"), /Bestandssysteem FAT32/);
  await p.klik("#opt-diep h2");
  await p.klik("#knop-start");
  await p.rust();
  assert.deepStrictEqual(await laatsteVraag(p), { soort: "kopie", letter: null, pad: "/data/kopieen/laptop.img", begin: 5 * GB, lengte: 2 * GB,
    nr: null, diep: true, alleen_vrij: true, ook_bestaand: false, versies: false });
}, { opzet: voorbeeldOpzet() });

test("hele schijf: schijven, delen en de hele schijf", async (p) => {
  await p.zet("toestellen", [{ grootte: 500 * GB, letters: "E: F:", naam: "Samsung SSD 870", nr: 1 }, { grootte: 0, letters: "", naam: "Schijf 2", nr: 2 }]);
  await p.zet("partities_toestel", { lengte: 500 * GB, partities: [{ nr: 1, begin: 1048576, lengte: 499 * GB, soort: "0x07", bestandssysteem: "NTFS" }] });
  await p.klik('[data-kaart="toestel"]');
  await p.rust();
  assert.deepStrictEqual(await p.teksten("#toestel-lijst .keuzeknop > div:first-child"), ["Schijf 1 · Samsung SSD 870", "Schijf 2"]);
  assert.match(await p.tekst('[data-nr="1"]'), /500 GB · E: F:/);
  await p.klik('[data-nr="1"]');
  await p.rust();
  assert.deepStrictEqual(await p.roepen("partities_toestel"), [{ nr: 1 }]);
  assert.match(await p.tekst('[data-deel="1"]'), /Deel 1 · NTFS.*499 GB · 0x07/);
  assert.match(await p.tekst('[data-deel="heel"]'), /De hele schijf.*500 GB · alles, ook ruimte buiten partities/);
  await p.klik('[data-deel="1"]');
  assert.ok(!(await p.zichtbaar("#waas")));
  await p.klik("#knop-start");
  await p.rust();
  assert.deepStrictEqual(await laatsteVraag(p), { soort: "toestel", letter: null, pad: null, begin: 1048576, lengte: 499 * GB, nr: 1,
    diep: true, alleen_vrij: true, ook_bestaand: false, versies: false });
  await terugNaarStart(p);

  await p.klik('[data-kaart="toestel"]');
  await p.rust();
  await p.zet("partities_toestel", { fout: "Toegang geweigerd" });
  await p.klik('[data-nr="2"]');
  await p.rust();
  assert.strictEqual(await p.tekst("#toast"), "Toegang geweigerd");
  await p.klik('[data-deel="heel"]');
  await p.klik("#knop-start");
  await p.rust();
  const v = await laatsteVraag(p);
  assert.deepStrictEqual([v.soort, v.nr, v.begin, v.lengte, v.diep], ["toestel", 2, null, null, true]);
  await terugNaarStart(p);

  for (const [antwoord, verwacht] of [[[], "Geen schijven gevonden."], [{ fout: "Lezen mislukt" }, "Lezen mislukt"]]) {
    await p.zet("toestellen", antwoord);
    await p.klik('[data-kaart="toestel"]');
    await p.rust();
    assert.strictEqual(await p.tekst("#toestel-lijst"), verwacht);
    await p.page.keyboard.press("Escape");
    assert.ok(!(await p.zichtbaar("#waas")));
  }
}, { opzet: voorbeeldOpzet() });

test("startkeuzes: te vernietigen paden en een voorgekozen schijf", async (p) => {
  assert.ok(await p.zichtbaar("#scherm-wissen"));
  assert.deepStrictEqual(await p.teksten("#v-lijst .pad"), ["C:\\Users\\an\\geheim.txt"]);
  assert.ok((await p.tekst("#gekozen")).includes("Lokale schijf (E:)"));
}, { opzet: voorbeeldOpzet({ antwoorden: { schijven: require("./voorbeeld").schijven,
  info: { beheerder: true, soorten: "", start_kopie: null, start_schijf: "e:", start_vernietig: ["C:\\Users\\an\\geheim.txt"], versie: "0.1.0" } } }) });

test("startkeuze: een schijfkopie", async (p) => {
  assert.deepStrictEqual(await p.roepen("partities_kopie"), [{ pad: "/data/oud.vhd" }]);
  assert.ok((await p.tekst("#gekozen")).includes("oud.vhd"));
  assert.ok(await p.zichtbaar("#scherm-start"));
}, { opzet: voorbeeldOpzet({ antwoorden: { schijven: [], partities_kopie: { lengte: 1000, partities: [] },
  info: { beheerder: true, soorten: "", start_kopie: "/data/oud.vhd", start_schijf: null, start_vernietig: [], versie: "0.1.0" } } }) });

test("titelbalk, vensterknoppen en het Over-scherm", async (p) => {
  for (const id of ["#v-min", "#v-max", "#v-sluit"]) await p.klik(id);
  assert.deepStrictEqual(await p.page.evaluate(() => window.__nep.vensterRoepen), ["minimaliseer", "wissel_maximaal", "sluit"]);
  // The shell drags the window from the marked title bar and brand block.
  assert.strictEqual(await p.page.locator("#titelbalk[data-norvi-sleep] #merk[data-norvi-sleep]").count(), 1);
  await p.klik('[data-tab="over"]');
  assert.strictEqual(await p.tekst("#over-versie"), "v0.1.0");
  assert.match(await p.tekst("#over-soorten"), /^JPG, PNG, GIF/);
  const links = p.page.locator("#scherm-over [data-url]");
  await links.nth(0).click();
  await links.nth(1).click();
  await p.rust();
  const urls = (await p.roepen("open_link")).map((a) => a.url);
  assert.strictEqual(urls.length, 2);
  assert.ok(urls.every((u) => u.startsWith("https://")));
  for (const tab of ["uitleg", "wissen", "resultaten", "start"]) {
    await p.klik(`[data-tab="${tab}"]`);
    assert.ok(await p.zichtbaar("#scherm-" + tab), tab);
  }
}, { opzet: voorbeeldOpzet() });
