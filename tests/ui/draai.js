// Runs every tests/ui/*.test.js against Debian's chromium and prints "N passed, N failed".
"use strict";
const fs = require("fs");
const path = require("path");
const { startBrowser, startServer, openPagina, sluitPagina, bewaarGemist, schrijfVerzameld } = require("./hulp");

const tests = [];
global.test = (naam, fn, opties) => tests.push({ naam, fn, opties: opties || {} });

async function main() {
  const filter = process.argv[2] || "";
  for (const f of fs.readdirSync(__dirname).filter((n) => n.endsWith(".test.js")).sort()) {
    const voor = tests.length;
    require(path.join(__dirname, f));
    for (let i = voor; i < tests.length; i++) tests[i].naam = f.replace(/\.test\.js$/, "") + ": " + tests[i].naam;
  }
  const gekozen = tests.filter((t) => t.naam.includes(filter));
  const server = await startServer();
  const basis = "http://127.0.0.1:" + server.address().port;
  const browser = await startBrowser();
  let geslaagd = 0, mislukt = 0;
  const start = Date.now();
  const rij = gekozen.slice();
  async function werker() {
    for (let t = rij.shift(); t; t = rij.shift()) {
      const begin = Date.now();
      let p = null;
      try {
        if (t.opties.zonderPagina) await t.fn({ browser, basis });
        else {
          p = await openPagina(browser, basis, t.opties.opzet || {});
          await t.fn(p, { browser, basis });
          const q = p; p = null;
          await sluitPagina(q);
        }
        geslaagd++;
        console.log(`ok    ${t.naam} (${Date.now() - begin} ms)`);
      } catch (e) {
        mislukt++;
        const q = p;
        if (p) {
          await bewaarGemist(p);
          if (process.env.NORVI_UI_FOTO) await p.page.screenshot({ path: path.join(process.env.NORVI_UI_FOTO, t.naam.replace(/[^\w]+/g, "_") + ".png") }).catch(() => {});
          await p.context.close().catch(() => {});
        }
        console.log(`FOUT  ${t.naam}\n      ${String(e && e.stack || e).split("\n").slice(0, 6).join("\n      ")}`);
        if (q && q.fouten.length) console.log("      " + q.fouten.slice(0, 3).join("\n      "));
      }
    }
  }
  await Promise.all([werker(), werker(), werker(), werker()]);
  await browser.close();
  server.close();
  console.log(`(${((Date.now() - start) / 1000).toFixed(1)} s)`);
  if (process.env.NORVI_UI_VERZAMEL) console.log(`${schrijfVerzameld()} requests without a recording`);
  console.log(`${geslaagd} passed, ${mislukt} failed`);
  process.exit(mislukt ? 1 : 0);
}

main().catch((e) => { console.log(String(e && e.stack || e)); console.log("0 passed, 1 failed"); process.exit(1); });
