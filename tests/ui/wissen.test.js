"use strict";
const assert = require("assert");
const { voorbeeldOpzet, GB } = require("./voorbeeld");

async function scanMetKeuze(p, kaart, ids) {
  await p.klik(`[data-kaart="${kaart}"]`);
  await p.klik("#knop-start");
  await p.rust();
  await p.stuur("scan_klaar", { aantal: 9, fout: null, gestopt: false, seconden: 1 });
  await p.rust();
  for (const id of ids) await p.page.locator(`input.kies[data-id="${id}"]`).check();
}

test("resten wissen: bevestigen, passen en het verslag", async (p) => {
  await scanMetKeuze(p, "schijf:C", [3, 6]);
  await p.klik("#knop-wis");
  const v = await p.tekst("#venster");
  assert.match(v, /De inhoud van 2 gekozen bestand\(en\) wordt overschreven/);
  assert.match(v, /Op een SSD kan overschrijven niet elke kopie bereiken/);
  assert.ok(await p.page.locator("#w-start").isDisabled());
  await p.page.locator('#venster input[name="w-passen"][value="3"]').check();
  await p.page.locator("#w-zeker").check();
  const mappen = (await p.roepen("mappen")).length;
  await p.zet("wis", { bezet_overgeslagen: 3, bytes: 2048, gecontroleerd: 1, gewist: 1, gewiste_ids: [3],
    overgeslagen: [["backup.zip", "alleen-lezen"]] });
  await p.klik("#w-start");
  await p.rust();
  assert.deepStrictEqual(await p.roepen("wis"), [{ ids: [3, 6], passen: 3 }]);
  const r = await p.tekst("#venster");
  assert.match(r, /^Wissen klaar/);
  assert.match(r, /1 bestand\(en\) gewist \(2,0 KB\)\. 1 rechtstreeks van de schijf gecontroleerd\./);
  assert.match(r, /3 plek\(ken\) waren al door andere bestanden ingenomen/);
  assert.match(r, /1 niet gewistbackup\.zip: alleen-lezen/);
  assert.strictEqual(await p.tekst("#sel-tekst"), "Niets gekozen");
  assert.strictEqual((await p.roepen("mappen")).length, mappen + 1, "results reloaded in full");
}, { opzet: voorbeeldOpzet() });

test("wissen geweigerd: in_gebruik leidt naar het wissen van de vrije ruimte", async (p) => {
  await scanMetKeuze(p, "schijf:E", [1]);
  await p.zet("wis", { fout: "Wacht tot de scan of het herstellen klaar is." });
  await p.klik("#knop-wis");
  assert.doesNotMatch(await p.tekst("#venster"), /SSD/);
  await p.page.locator("#w-zeker").check();
  await p.klik("#w-start");
  await p.rust();
  assert.strictEqual(await p.tekst("#w-melding"), "Wacht tot de scan of het herstellen klaar is.");
  await p.zet("wis", { fout: "in_gebruik" });
  await p.page.locator('#venster input[name="w-passen"][value="7"]').check();
  await p.klik("#w-start");
  await p.rust();
  assert.match(await p.tekst("#w-melding"), /Schijf in gebruikWindows laat niet toe dat schijf E: nu vergrendeld wordt.*of wis alle vrije ruimte van E:\./);
  await p.klik("#w-vrij");
  await p.rust();
  assert.ok(!(await p.zichtbaar("#waas")));
  assert.ok(await p.zichtbaar("#scherm-wissen"));
  assert.deepStrictEqual(await p.roepen("wis_vrije_ruimte"), [{ letter: "E", passen: 7 }]);
  assert.ok(await p.zichtbaar("#vr-voortgang"));
}, { opzet: voorbeeldOpzet() });

test("vernietigen: dialogen, slepen, gebeurtenissen, bevestiging en wat overblijft", async (p) => {
  await p.stuur("slepen_los", { paths: ["/home/an/x.txt"] });
  assert.strictEqual(await p.tekst("#toast"), "Open eerst het tabblad Veilig verwijderen en sleep de bestanden daarheen.");
  await p.klik('[data-tab="wissen"]');
  assert.deepStrictEqual(await p.teksten("#v-lijst .pad"), []);

  await p.stuur("slepen_binnen", {});
  assert.ok(await p.page.locator("#sleepzone.over").count());
  await p.stuur("slepen_los", { paths: ["/home/an/x.txt"] });
  assert.strictEqual(await p.page.locator("#sleepzone.over").count(), 0);
  await p.zetDialoog([["/home/an/y.txt", "/home/an/x.txt"], ["/home/an/map", "/home/an/oud"]]);
  await p.klik("#knop-v-bestanden");
  await p.klik("#knop-v-map");
  await p.rust();
  const d = await p.dialogen();
  assert.deepStrictEqual([d[0].meerdere, d[0].mappen, d[1].meerdere, d[1].mappen], [true, false, true, true]);
  await p.klik('[data-tab="start"]');
  await p.stuur("vernietig_paden", ["C:\\Users\\an\\z.doc"]);
  assert.ok(await p.zichtbaar("#scherm-wissen"));
  assert.deepStrictEqual(await p.teksten("#v-lijst .pad"), ["/home/an/x.txt", "/home/an/y.txt", "/home/an/map", "/home/an/oud", "C:\\Users\\an\\z.doc"]);
  await p.page.locator(".padrij", { hasText: "/home/an/oud" }).locator("button").click();
  assert.strictEqual(await p.page.locator("#v-lijst .padrij").count(), 4);

  assert.ok(await p.page.locator("#knop-v-start").isDisabled());
  await p.page.locator("#v-zeker").check();
  await p.page.locator('input[name="v-passen"][value="7"]').check();
  await p.klik("#knop-v-start");
  assert.match(await p.tekst("#venster"), /4 bestand\(en\) of map\(pen\) worden overschreven en verwijderd/);
  assert.deepStrictEqual(await p.teksten("#venster .padlijst-kort li"), ["/home/an/x.txt", "/home/an/y.txt", "/home/an/map", "C:\\Users\\an\\z.doc"]);
  await p.klik("#v-ja");
  await p.rust();
  assert.deepStrictEqual(await p.roepen("vernietig"), [{ paden: ["/home/an/x.txt", "/home/an/y.txt", "/home/an/map", "C:\\Users\\an\\z.doc"], passen: 7 }]);
  assert.ok(await p.page.locator("#knop-v-start").isDisabled(), "no second run meanwhile");
  await p.stuur("vernietig", { n: 3, pad: "/home/an/map/a.txt" });
  assert.strictEqual(await p.tekst("#v-n"), "3 bestand(en) behandeld");
  assert.strictEqual(await p.tekst("#v-pad"), "/home/an/map/a.txt");
  await p.stuur("vernietig_klaar", { bezet_overgeslagen: 0, bytes: 3 * 1024 * 1024, gecontroleerd: 2, gewist: 2, gewiste_ids: [],
    overgeslagen: [["/home/an/map/sub/vast.txt", "in gebruik"], ["C:\\Users\\an\\z.doc", "beschermd"], ["/home/an/mapje", "x"]] });
  assert.deepStrictEqual(await p.teksten("#v-lijst .pad"), ["/home/an/map", "C:\\Users\\an\\z.doc"]);
  assert.ok(!(await p.page.locator("#v-zeker").isChecked()));
  const verslag = await p.tekst("#v-verslag");
  assert.match(verslag, /^Vernietigen klaar2 bestand\(en\) gewist \(3,0 MB\)\. 2 rechtstreeks/);
  assert.match(verslag, /3 niet gewist.*vast\.txt: in gebruik/);
  assert.ok(!(await p.zichtbaar("#v-voortgang")));

  // A long list: the confirmation shows the first twelve.
  await p.stuur("vernietig_paden", Array.from({ length: 14 }, (_, i) => `/data/f${i}`));
  await p.page.locator("#v-zeker").check();
  await p.klik("#knop-v-start");
  const li = await p.teksten("#venster .padlijst-kort li");
  assert.strictEqual(li.length, 13);
  assert.strictEqual(li[12], "…");
  await p.page.keyboard.press("Escape");
  assert.strictEqual((await p.roepen("vernietig")).length, 1);
}, { opzet: voorbeeldOpzet() });

test("vrije ruimte wissen: keuze, bevestiging, voortgang en afloop", async (p) => {
  await p.klik('[data-tab="wissen"]');
  assert.deepStrictEqual(await p.teksten("#vr-schijf option"),
    ["Windows (C:) · 120 GB vrij", "Lokale schijf (E:) · 640 GB vrij", "FOTO'S (F:) · 3,0 GB vrij"]);
  await p.page.locator("#vr-schijf").selectOption("E");
  await p.page.locator('input[name="vr-passen"][value="3"]').check();
  await p.klik("#knop-vr-start");
  assert.match(await p.tekst("#venster"), /Alle vrije ruimte van schijf E: wordt overschreven/);
  await p.klik("#vr-ja");
  await p.rust();
  assert.deepStrictEqual(await p.roepen("wis_vrije_ruimte"), [{ letter: "E", passen: 3 }]);
  assert.match(await p.tekst("#vr-melding"), /Vrije ruimte van E: wordt gewistNorviSalv vult de schijf tijdelijk/);
  assert.strictEqual(await p.tekst("#toast"), "Vrije ruimte van E: wordt gewist");
  assert.ok(await p.page.locator("#knop-vr-start").isDisabled());
  await p.page.evaluate(() => startVrij("E", 1));
  assert.strictEqual(await p.tekst("#toast"), "Op deze schijf loopt het wissen van de vrije ruimte al.");
  assert.strictEqual((await p.roepen("wis_vrije_ruimte")).length, 1);

  const MB = 1024 * 1024;
  await p.stuur("wis_vrij", { letter: "E", v: { bytes: 512 * MB, fase: "vullen", pas: 1, passen: 3, totaal: 1024 * MB } });
  assert.strictEqual(await p.tekst("#vr-tekst"), "Pas 1 van 3: vrije ruimte vullen · 512 MB / 1,0 GB");
  assert.strictEqual(await p.page.locator("#vr-balk").getAttribute("style"), "width: 50%;");
  await p.stuur("wis_vrij", { letter: "E", v: { bytes: 3 * GB, fase: "overschrijven", pas: 2, passen: 3, totaal: 2 * GB } });
  assert.strictEqual(await p.page.locator("#vr-balk").getAttribute("style"), "width: 100%;");
  await p.stuur("wis_vrij", { letter: "E", v: { bytes: 0, fase: "controleren", pas: 3, passen: 3, totaal: 0 } });
  assert.strictEqual(await p.tekst("#vr-tekst"), "Controleren: alles teruglezen");
  assert.strictEqual(await p.page.locator("#vr-balk").getAttribute("style"), "width: 100%;");
  await p.klik("#knop-vr-stop");
  await p.rust();
  assert.deepStrictEqual(await p.roepen("stop_scan"), [{ wat: "taak" }]);

  const afloop = [
    [{ letter: "E", ok: true, verslag: { bytes: GB, bestanden: 1, klein: 3, passen: 3, gecontroleerd: true, gestopt: false } },
      "Vrije ruimte van E: is gewist. 1,0 GB overschreven (3 keer) en rechtstreeks van de schijf gecontroleerd."],
    [{ letter: "E", ok: true, verslag: { bytes: 5, bestanden: 1, klein: 0, passen: 1, gecontroleerd: false, gestopt: false } },
      "Vrije ruimte van E: is gewist. 5 B overschreven (1 keer) en gecontroleerd."],
    [{ letter: "E", ok: false, verslag: { bytes: 0, bestanden: 0, klein: 0, passen: 3, gecontroleerd: false, gestopt: true } },
      "Het wissen van de vrije ruimte is gestopt. De tijdelijke bestanden zijn opgeruimd."],
    [{ letter: "E", ok: false, fout: "Schijf niet gevonden." }, "Vrije ruimte van E: wissen is niet gelukt. Schijf niet gevonden."]
  ];
  for (const [einde, tekst] of afloop) {
    await p.stuur("wis_vrij_klaar", einde);
    assert.strictEqual(await p.tekst("#vr-melding"), tekst);
    assert.strictEqual(await p.tekst("#toast"), tekst);
  }
  assert.ok(!(await p.zichtbaar("#vr-voortgang")));
  assert.ok(!(await p.page.locator("#knop-vr-start").isDisabled()));
  await p.tik(7990);
  assert.ok(await p.zichtbaar("#toast"));
  await p.tik(20);
  assert.ok(!(await p.zichtbaar("#toast")));
}, { opzet: voorbeeldOpzet() });
