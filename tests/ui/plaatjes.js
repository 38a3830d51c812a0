// Screenshots of the start, scan, results and destroy screens in Dutch, English and Arabic, for a
// person to look at: node plaatjes.js <folder>.
"use strict";
const path = require("path");
const fs = require("fs");
const { startBrowser, startServer, openPagina } = require("./hulp");
const { voorbeeldOpzet, vulScan } = require("./voorbeeld");

async function main() {
  const uit = path.resolve(process.argv[2] || "plaatjes");
  fs.mkdirSync(uit, { recursive: true });
  const server = await startServer();
  const basis = "http://127.0.0.1:" + server.address().port;
  const browser = await startBrowser();
  for (const taal of ["nl", "en", "ar"]) {
    const p = await openPagina(browser, basis, Object.assign(voorbeeldOpzet(), { opslag: { nv_taal: taal } }));
    const foto = (naam) => p.page.screenshot({ path: path.join(uit, `${naam}-${taal}.png`) });
    await p.klik('[data-kaart="schijf:E"]');
    await foto("start");
    await vulScan(p);
    await foto("scan");
    await p.stuur("scan_klaar", { aantal: 9, fout: null, gestopt: false, seconden: 75 });
    await p.rust();
    await p.klik('.rij-item[data-id="1"]');
    await p.rust();
    await foto("resultaten");
    await p.klik('[data-tab="wissen"]');
    await p.stuur("vernietig_paden", ["C:\\Users\\an\\Documenten\\belastingen-2024.pdf", "C:\\Users\\an\\Oud"]);
    await p.rust();
    await foto("wissen");
    await p.context.close();
    if (p.fouten.length) console.log(taal, p.fouten);
  }
  await browser.close();
  server.close();
  console.log("plaatjes in " + uit);
}
main().catch((e) => { console.error(e); process.exit(1); });
