"use strict";
const assert = require("assert");
const { voorbeeldOpzet, vondsten } = require("./voorbeeld");
const { meetIn } = require("./overloop");

const TALEN = ["nl", "en", "fr", "de", "es", "it", "pt", "pl", "ru", "ar", "ro", "tr", "ja", "zh", "hi"];
const LANG_PAD = "\\Users\\an\\Documents\\Belastingen\\2024\\Aangiften en bijlagen\\Definitief";
const lijst = vondsten.concat([
  Object.assign({}, vondsten[1], { id: 10, naam: "aangifte-personenbelasting-2024-definitief-met-bijlagen.pdf", ext: "pdf", map: LANG_PAD })
]);
const opzet = (taal) => voorbeeldOpzet({ vondsten: lijst, opslag: { nv_taal: taal }, viewport: { width: 1000, height: 680 } });

async function resultatenMetHex(p, tijdensScan) {
  await p.klik('[data-kaart="schijf:E"]');
  await p.klik("#knop-start");
  await p.rust();
  await p.stuur("voortgang", { fase: "diep", promille: 420, gevonden: lijst.length, tekst: "" });
  await p.klik("#knop-bekijk-nu");
  await p.rust();
  if (tijdensScan) await tijdensScan();
  await p.stuur("scan_klaar", { aantal: lijst.length, fout: null, gestopt: false, seconden: 75 });
  await p.rust();
  await p.tik(8000);  // the end-of-scan toast has gone
  await p.klik('.rij-item[data-id="2"]');
  await p.rust();
}

// The rule itself is in overloop.js, shared with the real-window test.
for (const taal of TALEN) {
  test(`${taal}: titelbalk en resultaten passen op 1000 en 1240 px`, async (p) => {
    const maten = [[1000, 680], [1240, 800]];
    const meet = async (wat) => {
      for (const [breed, hoog] of maten) {
        await p.page.setViewportSize({ width: breed, height: hoog });
        await p.rust();
        assert.deepStrictEqual(await meetIn(p.page), [], `${taal} op ${breed}x${hoog}, ${wat}`);
      }
      maten.reverse();
    };
    await resultatenMetHex(p, async () => {
      assert.ok(await p.zichtbaar("#strip"));
      await meet("tijdens de scan");
    });
    await meet("lijst");
    await p.klik("#knop-raster");
    await p.rust();
    await meet("raster");
    await p.klik("#knop-lijst");
    await p.rust();
    // a hex line shows all of its 16 bytes in the details pane
    const hex = await p.page.$eval("#voorbeeld pre.hex", (e) => ({ past: e.scrollWidth <= e.clientWidth, tekst: e.textContent }));
    assert.ok(hex.past, "the hex dump needs a wider pane");
    assert.ok(hex.tekst.includes("50 4B 03 04 14 00 06 00 08 00 00 00 21 00 A1 B2") && hex.tekst.includes("000000  PK"), hex.tekst);
  }, { opzet: opzet(taal) });
}

// Where a piece of text stands on the screen.
const plek = (p, sel, deel) => p.page.$eval(sel, (e, deel) => {
  const walker = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const i = n.data.indexOf(deel);
    if (i < 0) continue;
    const r = document.createRange();
    r.setStart(n, i);
    r.setEnd(n, i + deel.length);
    const b = r.getBoundingClientRect();
    return { links: b.left, rechts: b.right };
  }
  return null;
}, deel);

test("rechts naar links: grootte in één richting, boom gespiegeld ingesprongen, lange map houdt haar einde", async (p) => {
  await resultatenMetHex(p);
  // "47 KB (48.200 B)" reads left to right as one piece, also on a right-to-left page
  const kb = await plek(p, "#details .waarden", "47 KB"), b = await plek(p, "#details .waarden", "B)");
  assert.ok(kb && b && kb.rechts < b.links, JSON.stringify({ kb, b }));
  // the tree indents from the right: a subfolder ends further left than its parent
  const ouder = await p.page.$eval('#mappenboom [data-map="\\\\Users"] .boomnaam', (e) => e.getBoundingClientRect().right);
  const kind = await p.page.$eval('#mappenboom [data-map="\\\\Users\\\\an"] .boomnaam', (e) => e.getBoundingClientRect().right);
  const knop = await p.page.$eval('#mappenboom [data-map="\\\\Users\\\\an"]', (e) => e.getBoundingClientRect().right);
  assert.ok(kind <= ouder - 10 && knop - kind >= 15, JSON.stringify({ ouder, kind, knop }));
}, { opzet: opzet("ar") });

for (const taal of ["en", "ar"]) {
  test(`${taal}: een lange map in de lijst verliest haar begin, niet haar einde`, async (p) => {
    await resultatenMetHex(p);
    const sel = '.rij-item[data-id="10"] .k-map';
    const cel = await p.page.$eval(sel, (e) => ({ links: e.getBoundingClientRect().left, rechts: e.getBoundingClientRect().right, titel: e.title }));
    const pad = await plek(p, sel, LANG_PAD), einde = await plek(p, sel, "Definitief");
    assert.ok(pad.links < cel.links, "the start is cut: " + JSON.stringify({ cel, pad }));
    assert.ok(einde.rechts <= cel.rechts && einde.rechts >= cel.rechts - 8, "the end shows: " + JSON.stringify({ cel, einde }));
    assert.strictEqual(cel.titel, LANG_PAD);
  }, { opzet: opzet(taal) });
}
