// Page benchmark: a backend with 1,000,000 results (a fake in the page, whose own query time is
// measured and left out), Debian's chromium, and the times from a search keystroke, a sort click
// and "Meer tonen" to the redrawn list. Prints milliseconds (median of 5).
//   node bench/pagina.js        (uses tests/ui/node_modules; run tests/ui/draai.sh once first)
"use strict";
const path = require("path");
const { startBrowser, startServer } = require(path.join(__dirname, "../tests/ui/hulp"));

const AANTAL = Number(process.env.NORVI_BENCH_AANTAL || 1000000);

function groteAchterkant(aantal) {
  const soorten = ["foto", "document", "video", "muziek", "archief", "ontwerp", "overig"];
  const staten = ["goed", "deels", "overschreven", "onbekend"];
  const lijst = new Array(aantal);
  for (let i = 0; i < aantal; i++) {
    lijst[i] = { id: i + 1, naam: "bestand" + i + ".jpg", map: "\\Users\\an\\map" + (i % 997), ext: "jpg", soort: soorten[i % 7],
      grootte: (i * 7919) % 50000000, gewijzigd: 1600000000 + (i % 100000) * 60, staat: staten[i % 4], intact: 100, herkomst: "snel", opm: "" };
  }
  window.__achterkantMs = 0;
  const kopie = (x) => JSON.parse(JSON.stringify(x));
  function resultaten(f) {
    const z = (f.zoek || "").toLowerCase();
    const passend = lijst.filter((v) => (!f.soort || f.soort === "alle" || v.soort === f.soort) && f.staten.includes(v.staat) &&
      (!f.map || v.map === f.map || v.map.startsWith(f.map + "\\")) && (!z || v.naam.toLowerCase().includes(z) || v.map.toLowerCase().includes(z)));
    const sleutel = { naam: (v) => v.naam.toLowerCase(), grootte: (v) => v.grootte, gewijzigd: (v) => v.gewijzigd, map: (v) => v.map }[f.sorteer];
    if (sleutel) passend.sort((a, b) => (sleutel(a) < sleutel(b) ? -1 : sleutel(a) > sleutel(b) ? 1 : 0));
    if (f.af) passend.reverse();
    let grootte = 0;
    const tel = { alle: [0, 0] };
    for (const v of passend) { grootte += v.grootte; tel.alle[0]++; tel.alle[1] += v.grootte; }
    return { alles: lijst.length, totaal: passend.length, grootte, tellingen: tel, staten: { goed: aantal / 4, deels: aantal / 4 },
      items: passend.slice(f.van || 0, (f.van || 0) + (f.aantal == null ? 200 : f.aantal)) };
  }
  const antwoorden = {
    info: () => ({ beheerder: true, soorten: "", start_kopie: null, start_schijf: null, start_vernietig: [], versie: "0.1.0" }),
    schijven: () => [{ bestandssysteem: "NTFS", label: "", letter: "E", soort: "hdd", systeem: false, totaal: 1e12, verwisselbaar: false, vrij: 1e11 }],
    resultaten: (a) => resultaten(a.filter),
    mappen: () => Array.from({ length: 997 }, (_, i) => ["\\Users\\an\\map" + i, 1000]),
    voorbeeld: () => ({ soort: "geen" })
  };
  const luisteraars = {};
  window.__stuur = (n, p) => (luisteraars[n] || []).forEach((h) => h({ payload: p }));
  window.norvi = {
    invoke(naam, args) {
      const t0 = performance.now();
      const f = antwoorden[naam];
      const uit = f ? kopie(f(args || {})) : null;
      window.__achterkantMs += performance.now() - t0;
      return Promise.resolve(uit);
    },
    listen(n, h) { (luisteraars[n] = luisteraars[n] || []).push(h); return () => {}; },
    venster: { minimaliseer() {}, wissel_maximaal() {}, sluit() {}, sleep() {} },
    dialoog: { open: () => Promise.resolve(null) }
  };
  // Time from an action to the next change of the list, with its layout done.
  window.__meet = (actie) => new Promise((klaar) => {
    const lijst = document.getElementById("lijst");
    window.__achterkantMs = 0;
    const t0 = performance.now();
    const kijker = new MutationObserver(() => {
      kijker.disconnect();
      void lijst.offsetHeight;
      klaar({ totaal: performance.now() - t0, achterkant: window.__achterkantMs });
    });
    kijker.observe(lijst, { childList: true });
    actie();
  });
}

function mediaan(xs) { const s = xs.slice().sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; }

async function main() {
  const server = await startServer();
  const browser = await startBrowser();
  const context = await browser.newContext({ viewport: { width: 1240, height: 800 }, locale: "nl-BE" });
  const page = await context.newPage();
  await page.addInitScript(groteAchterkant, AANTAL);
  await page.goto("http://127.0.0.1:" + server.address().port + "/index.html");
  await page.waitForFunction(() => document.querySelector('[data-kaart="schijf:E"]'));
  await page.click('[data-kaart="schijf:E"]');
  await page.click("#knop-start");
  const eerste = await page.evaluate(() => window.__meet(() => window.__stuur("scan_klaar", { aantal: 1, fout: null, gestopt: false, seconden: 1 })));
  const metingen = { zoeken: [], sorteren: [], meer: [] };
  for (let i = 0; i < 5; i++) {
    const woord = ["bestand1", "bestand12", "bestand2", "bestand3", "bestand"][i];
    // The search waits 250 ms after the keystroke by design; that wait is reported apart.
    metingen.zoeken.push(await page.evaluate((w) => window.__meet(() => {
      const z = document.getElementById("zoek");
      z.value = w;
      z.dispatchEvent(new Event("input"));
    }), woord));
    metingen.sorteren.push(await page.evaluate(() => window.__meet(() => document.querySelector('#kop [data-kolom="naam"]').click())));
    metingen.meer.push(await page.evaluate(() => window.__meet(() => document.getElementById("knop-meer").click())));
  }
  const regel = (naam, lijst, wacht) => {
    const totaal = mediaan(lijst.map((m) => m.totaal)), achter = mediaan(lijst.map((m) => m.achterkant));
    console.log(`${naam.padEnd(10)} ${(totaal - achter - wacht).toFixed(1).padStart(7)} ms pagina` +
      `   (totaal ${totaal.toFixed(1)} ms, achterkant ${achter.toFixed(1)} ms${wacht ? `, zoekvertraging ${wacht} ms` : ""})`);
  };
  console.log(`${AANTAL.toLocaleString("nl-BE")} resultaten; mediaan van 5`);
  console.log(`eerste lijst ${(eerste.totaal - eerste.achterkant).toFixed(1)} ms pagina (achterkant ${eerste.achterkant.toFixed(1)} ms)`);
  regel("zoeken", metingen.zoeken, 250);
  regel("sorteren", metingen.sorteren, 0);
  regel("meer", metingen.meer, 0);
  await browser.close();
  server.close();
}
main().catch((e) => { console.error(e); process.exit(1); });
