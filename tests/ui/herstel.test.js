"use strict";
const assert = require("assert");
const { voorbeeldOpzet } = require("./voorbeeld");

async function scanMetKeuze(p, ids) {
  await p.klik('[data-kaart="schijf:E"]');
  await p.klik("#knop-start");
  await p.rust();
  await p.stuur("scan_klaar", { aantal: 9, fout: null, gestopt: false, seconden: 1 });
  await p.rust();
  for (const id of ids) await p.page.locator(`input.kies[data-id="${id}"]`).check();
}
const zonderIsolatie = (s) => s.replace(/[\u2066-\u2069]/g, "");
const start = (p) => p.page.locator("#h-start");

test("doelmap: start wacht op een map, zelfde schijf en te weinig ruimte houden tegen", async (p) => {
  await scanMetKeuze(p, [1, 8]);
  await p.klik("#knop-herstel");
  assert.match(await p.tekst("#venster"), /2 bestanden \(2,3 MB\) worden in deze map gezet:/);
  assert.strictEqual(await p.page.locator("#h-doel").inputValue(), "");
  assert.ok(await start(p).isDisabled(), "no target yet");
  assert.deepStrictEqual(await p.roepen("controleer_doel"), []);

  const gevallen = [
    ["E:\\terug", { zelfde: true, vrij: 1e12 }, /Kies een map op een andere schijf/, true],
    ["D:\\terug", { zelfde: false, vrij: 100 }, /Niet genoeg vrije ruimte op deze schijf \(100 B vrij\)\./, true],
    ["\\\\nas\\deel", { zelfde: false, vrij: 0 }, null, false],
    ["D:\\ruim", { zelfde: false, vrij: 5e9 }, null, false]
  ];
  for (const [map, controle, melding, dicht] of gevallen) {
    await p.zet("controleer_doel", controle);
    await p.zetDialoog([map]);
    await p.klik("#h-kies");
    await p.rust();
    assert.strictEqual(await p.page.locator("#h-doel").inputValue(), map);
    if (melding) assert.match(await p.tekst("#h-melding"), melding);
    else assert.strictEqual(await p.tekst("#h-melding"), "");
    assert.strictEqual(await start(p).isDisabled(), dicht, map);
    assert.deepStrictEqual((await p.roepen("controleer_doel")).pop(), { doel: map });
  }
  assert.strictEqual(await p.page.evaluate(() => localStorage.getItem("nv_doel")), "D:\\ruim");
  assert.deepStrictEqual((await p.dialogen())[0], { titel: "Kies de map voor de herstelde bestanden", mappen: true, meerdere: false, map: null });
  assert.strictEqual((await p.dialogen())[1].map, "E:\\terug");
  await p.page.keyboard.press("Escape");
  assert.ok(!(await p.zichtbaar("#waas")));
}, { opzet: voorbeeldOpzet() });

test("herstellen: voortgang, stoppen, verslag en de map openen", async (p) => {
  await scanMetKeuze(p, [1, 2]);
  await p.klik("#knop-herstel");
  await p.rust();
  assert.deepStrictEqual(await p.roepen("controleer_doel"), [{ doel: "D:\\terug" }], "checked when the modal opens");
  assert.ok(!(await start(p).isDisabled()));
  await p.page.locator("#h-structuur").uncheck();
  await start(p).click();
  await p.rust();
  assert.deepStrictEqual(await p.roepen("herstel"), [{ ids: [1, 2], doel: "D:\\terug", structuur: false }]);
  assert.strictEqual(await p.tekst("#venster h2"), "Bezig met herstellen…");
  await p.stuur("herstel", { nr: 1, totaal: 2, bytes: 100, totaal_bytes: 400, naam: "vakantie-2024.jpg" });
  assert.strictEqual(await p.page.locator("#h-balk").getAttribute("style"), "width: 25%;");
  assert.strictEqual(await p.tekst("#h-naam"), "vakantie-2024.jpg");
  assert.strictEqual(await p.tekst("#h-tellers"), "1 / 2 · 100 B / 400 B");
  await p.stuur("herstel", { nr: 1, totaal: 4, bytes: 0, totaal_bytes: 0, naam: "x" });
  assert.strictEqual(await p.page.locator("#h-balk").getAttribute("style"), "width: 25%;", "by count when the sizes are 0");
  await p.klik("#h-stop");
  await p.rust();
  assert.deepStrictEqual(await p.roepen("stop_scan"), [{ wat: "taak" }]);

  await p.stuur("herstel_klaar", { ok: 1, totaal: 2, fouten: [{ naam: "offerte.docx", fout: "Geen bron" }], nul: 1, doel: "D:\\terug", gestopt: false });
  const tekst = zonderIsolatie(await p.tekst("#venster"));
  assert.match(tekst, /^Herstellen klaar/);
  assert.match(tekst, /1 bestanden bevatten alleen nullen \(gewist door de SSD\)\./);
  assert.match(tekst, /1 bestanden lukten niet:offerte\.docx: Geen bron/);
  assert.match(tekst, /1 van 2 bestanden staan in D:\\terug\./);
  await p.klik("#h-open");
  await p.rust();
  assert.deepStrictEqual(await p.roepen("open_map"), [{ pad: "D:\\terug" }]);
}, { opzet: voorbeeldOpzet({ opslag: { nv_doel: "D:\\terug" } }) });

test("herstellen geweigerd, en één bestand vanuit het detailvak", async (p) => {
  await scanMetKeuze(p, []);
  await p.klik('.rij-item[data-id="5"]');
  await p.rust();
  await p.klik("#knop-herstel-dit");
  await p.rust();
  assert.match(await p.tekst("#venster"), /1 bestanden \(3,9 MB\)/);
  for (const [fout, melding] of [["zelfde", /Kies een map op een andere schijf/], ["Er loopt al een herstelling.", /^Er loopt al een herstelling\.$/]]) {
    await p.zet("herstel", { fout });
    await p.zetDialoog(["D:\\ander"]);
    await p.klik("#h-kies");
    await p.rust();
    await start(p).click();
    await p.rust();
    assert.match(await p.tekst("#h-melding"), melding);
    assert.ok(await start(p).isDisabled());
  }
  assert.deepStrictEqual((await p.roepen("herstel")).map((a) => a.ids), [[5], [5]]);
}, { opzet: voorbeeldOpzet({ opslag: { nv_doel: "D:\\terug" } }) });
