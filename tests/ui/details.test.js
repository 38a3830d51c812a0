"use strict";
const assert = require("assert");
const { voorbeeldOpzet, PNG } = require("./voorbeeld");

function v(id, naam, ext, extra) {
  return Object.assign({ id, naam, map: "\\Docs", ext, soort: "document", grootte: 2048, gewijzigd: 1735689600, staat: "goed", intact: 100,
    herkomst: "snel", opm: "" }, extra || {});
}
const lijst = [
  v(1, "foto.jpg", "jpg", { soort: "foto" }), v(2, "brief.pdf", "pdf"), v(3, "clip.mp4", "mp4", { soort: "video" }),
  v(4, "lied.mp3", "mp3", { soort: "muziek" }), v(5, "lang.txt", "txt"), v(6, "data.bin", "bin", { soort: "overig" }),
  v(7, "leeg.jpg", "jpg", { soort: "foto" }), v(8, "Map", "", { soort: "overig", herkomst: "versie" }), v(9, "groot.cr2", "cr2", { soort: "foto" }),
  v(10, "kapot.heic", "heic", { soort: "foto" }), v(11, "raar.xyz", "xyz", { soort: "overig" }), v(12, "weg.jpg", "jpg", { soort: "foto" }),
  v(13, "half.docx", "docx", { staat: "deels", intact: 37 }), v(14, "oud.jpg", "jpg", { staat: "onbekend" }),
  v(15, "bak.jpg", "jpg", { herkomst: "prullenbak", staat: "overschreven" }), v(16, "inhoud.jpg", "jpg", { staat: "onbekend", herkomst: "diep" }),
  v(17, "hier.txt", "txt", { herkomst: "bestaand", opm: "nog in gebruik" })
];
const lang = "é".repeat(5000);
const voorbeelden = {
  1: { soort: "beeld", mime: "image/png", kop_klopt: true, slecht: 0, data: PNG },
  2: { soort: "pdf", mime: "application/pdf", kop_klopt: false, data: Buffer.from("%PDF-1.4\n%%EOF\n").toString("base64") },
  3: { soort: "video", mime: "video/mp4", kop_klopt: null, slecht: 0, data: "AAAA" },
  4: { soort: "audio", mime: "audio/mpeg", kop_klopt: true, slecht: 0, data: "AAAA" },
  5: { soort: "tekst", mime: "application/octet-stream", kop_klopt: null, slecht: 0, tekst: lang },
  6: { soort: "hex", mime: "application/octet-stream", kop_klopt: null, slecht: 0, hex: "000000  41 42  AB\n" },
  7: { soort: "nul", mime: "image/jpeg", kop_klopt: false, slecht: 0, hex: "000000  00 00\n" },
  8: { soort: "geen", fout: "map" },
  9: { soort: "geen", fout: "te_groot" },
  10: { soort: "geen", fout: "Kan dit beeld niet omzetten", kop_klopt: true },
  11: { soort: "geen" },
  13: { soort: "hex", hex: "", kop_klopt: false }, 14: { soort: "geen" }, 15: { soort: "geen" }, 16: { soort: "geen" }, 17: { soort: "geen" }
};

async function scanKlaar(p) {
  await p.klik('[data-kaart="schijf:E"]');
  await p.klik("#knop-start");
  await p.rust();
  await p.stuur("scan_klaar", { aantal: 17, fout: null, gestopt: false, seconden: 1 });
  await p.rust();
}
async function toon(p, id) {
  await p.klik(`.rij-item[data-id="${id}"]`);
  await p.rust();
}

test("het detailvak voor elke soort voorbeeld", async (p) => {
  await scanKlaar(p);
  assert.strictEqual(await p.tekst("#details"), "Klik op een bestand om het hier te bekijken.");
  await toon(p, 1);
  assert.strictEqual(await p.tekst("#details .d-naam"), "foto.jpg");
  assert.match(await p.tekst("#details .waarden"), /Map\\DocsGrootte2,0 KB \(2\.048 B\)Gewijzigd.*Gevonden doorSnelle scan/);
  assert.ok(await p.page.locator('#voorbeeld img[src^="data:image/png;base64,"]').count());
  assert.strictEqual(await p.tekst("#d-kop"), "✔ Het begin past bij het bestandstype.");
  assert.strictEqual(await p.tekst("#details .d-staat"), "De plek van dit bestand is nog vrij: het komt waarschijnlijk volledig terug.");

  await p.page.evaluate(() => {
    window.__typen = [];
    const echt = URL.createObjectURL.bind(URL);
    URL.createObjectURL = (b) => { window.__typen.push(b.type); return echt(b); };
  });
  await toon(p, 2);
  const frame = p.page.locator("#voorbeeld iframe");
  assert.strictEqual(await frame.getAttribute("sandbox"), "");
  assert.match(await frame.getAttribute("src"), /^blob:/);
  assert.deepStrictEqual(await p.page.evaluate(() => window.__typen), ["application/pdf"]);
  assert.strictEqual(await p.tekst("#d-kop"), "✖ Het begin past niet bij een PDF-bestand: waarschijnlijk overschreven.");

  await toon(p, 3);
  assert.ok(await p.page.locator('#voorbeeld video[controls][src^="blob:"]').count());
  assert.strictEqual(await p.tekst("#d-kop"), "");
  await toon(p, 4);
  assert.ok(await p.page.locator('#voorbeeld audio[controls][src^="blob:"]').count());
  await toon(p, 5);
  assert.strictEqual((await p.tekst("#voorbeeld pre")).length, 4000);
  await toon(p, 6);
  assert.strictEqual(await p.tekst("#voorbeeld pre.hex"), "000000  41 42  AB\n");
  await toon(p, 7);
  assert.strictEqual(await p.tekst("#voorbeeld"), "Alleen nullen: de schijf (SSD/TRIM) heeft dit bestand al gewist.");
  assert.strictEqual(await p.tekst("#d-kop"), "", "no header verdict on all-zero data");
  const gevallen = [[8, "Dit is een map: herstel ze om de inhoud te zien."], [9, "Dit bestand is te groot voor een voorbeeld."],
    [10, "Kan dit beeld niet omzetten"], [11, "Geen voorbeeld voor dit bestandstype."], [12, "Niet gevonden"]];
  for (const [id, tekst] of gevallen) {
    await toon(p, id);
    assert.strictEqual(await p.tekst("#voorbeeld"), tekst, String(id));
  }
  const uitleg = [[13, "Ongeveer 37% is nog intact; een deel is overschreven. Het kan beschadigd terugkomen."],
    [14, "NorviSalv kon niet nagaan of de plek van dit bestand al hergebruikt is. Bekijk het voorbeeld."],
    [15, "Dit bestand staat nog in een prullenbak en is volledig intact."],
    [16, "Gevonden op inhoud: de naam en de map zijn niet meer bekend, de inhoud meestal wel."],
    [8, "Dit bestand komt uit een vorige versie van de schijf en is volledig intact."],
    [17, "Dit bestand bestaat nog en is volledig intact."]];
  for (const [id, tekst] of uitleg) {
    await toon(p, id);
    assert.strictEqual(await p.tekst("#details .d-staat"), tekst, String(id));
  }
  assert.match(await p.tekst("#details .waarden"), /OpmerkingNog in gebruik|Opmerkingnog in gebruik/);
  assert.strictEqual(await p.page.locator(".rij-item.actief").count(), 1);
  assert.strictEqual(await p.page.locator('.rij-item.actief[data-id="17"]').count(), 1);
}, { opzet: voorbeeldOpzet({ vondsten: lijst, voorbeelden }) });

test("een laat voorbeeld voor een ander bestand wordt genegeerd; blobs blijven begrensd", async (p) => {
  await scanKlaar(p);
  await toon(p, 1);
  await toon(p, 6);
  await p.laat("voorbeeld");
  await p.rust();
  assert.strictEqual(await p.page.locator("#voorbeeld img").count(), 0);
  assert.strictEqual(await p.tekst("#voorbeeld pre.hex"), "000000  41 42  AB\n");

  const ingetrokken = await p.page.evaluate(() => {
    window.__weg = [];
    const echt = URL.revokeObjectURL.bind(URL);
    URL.revokeObjectURL = (u) => { window.__weg.push(u); echt(u); };
    return true;
  });
  assert.ok(ingetrokken);
  for (let i = 0; i < 84; i++) {
    await p.klik(`.rij-item[data-id="${i % 2 ? 2 : 4}"]`);
    await p.laat("voorbeeld");
  }
  await p.rust();
  const stand = await p.page.evaluate(() => ({ bewaard: intern.blobs.length, weg: window.__weg.length }));
  assert.deepStrictEqual(stand, { bewaard: 80, weg: 4 });
}, { opzet: voorbeeldOpzet({ vondsten: lijst, voorbeelden, houdVast: ["voorbeeld"] }) });

test("namen en inhoud van een vijandige schijf blijven tekst", async (p) => {
  await scanKlaar(p);
  const rij = p.page.locator('.rij-item[data-id="1"]');
  assert.strictEqual(await rij.locator(".naam").textContent(), "<img src=x onerror=\"window.__geraakt=1\">\uFFFDgpj.exe");
  assert.strictEqual(await rij.locator(".k-map").textContent(), "\u2066\\<b>Map</b>\u2069");  // one left-to-right isolate
  assert.strictEqual(await p.page.locator("#lijst img, #lijst b, #mappenboom b").count(), 0);
  assert.strictEqual(await p.page.locator(".rij-item bdi").first().getAttribute("dir"), "auto");
  await toon(p, 1);
  assert.strictEqual(await p.tekst("#voorbeeld pre"), "<script>window.__geraakt=2</script><img src=x onerror=\"window.__geraakt=3\">");
  assert.strictEqual(await p.page.locator("#details script, #details img").count(), 0);
  assert.match(await p.tekst("#details .waarden"), /<i>opm<\/i>/);
  assert.strictEqual(await p.page.evaluate(() => window.__geraakt), undefined);
}, { opzet: voorbeeldOpzet({
  vondsten: [v(1, "<img src=x onerror=\"window.__geraakt=1\">\u202Egpj.exe", "exe", { map: "\\<b>Map</b>", opm: "<i>opm</i>" })],
  voorbeelden: { 1: { soort: "tekst", kop_klopt: null, tekst: "<script>window.__geraakt=2</script><img src=x onerror=\"window.__geraakt=3\">" } } }) });
