// Shared pieces of the page tests: one chromium, one loopback server, a fresh context per test
// with the fake bridge and the test clock, and the checks every test ends with.
"use strict";
const os = require("os");
const fs = require("fs");
const path = require("path");
const { chromium } = require("playwright-core");
const { startServer } = require("./server");
const { installeerNep } = require("./nep");

const T0 = Date.parse("2026-03-02T09:30:00Z");

async function startBrowser() {
  const isRoot = typeof process.getuid === "function" && process.getuid() === 0;
  // Playwright gives every launch a fresh temporary profile folder (its own --user-data-dir) and
  // passes --headless; --no-sandbox goes with chromiumSandbox false, which only root needs.
  return chromium.launch({
    executablePath: process.env.NORVI_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    chromiumSandbox: !isRoot,
    args: ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
      "--disable-sync", "--disable-dev-shm-usage"]
  });
}

class Pagina {
  constructor(page) { this.page = page; this.fouten = []; }
  roepen(naam) { return this.page.evaluate((n) => window.__nep.van(n), naam); }
  alleRoepen() { return this.page.evaluate(() => window.__nep.roepen.map((r) => r.naam)); }
  stuur(naam, payload) { return this.page.evaluate(([n, p]) => window.__nep.stuur(n, p), [naam, payload]); }
  zet(naam, waarde) { return this.page.evaluate(([n, w]) => { window.__nep.antwoorden[n] = w; }, [naam, waarde]); }
  zetDialoog(lijst) { return this.page.evaluate((l) => { window.__nep.dialoog = l; }, lijst); }
  dialogen() { return this.page.evaluate(() => window.__nep.dialogen); }
  laat(naam) { return this.page.evaluate((n) => window.__nep.laat(n), naam); }
  tik(ms) { return this.page.clock.runFor(ms); }
  tekst(sel) { return this.page.locator(sel).first().textContent(); }
  async teksten(sel) { return this.page.locator(sel).allTextContents(); }
  zichtbaar(sel) { return this.page.locator(sel).first().isVisible(); }
  klik(sel) { return this.page.locator(sel).first().click(); }
  // Lets the page's promises settle without moving the test clock.
  rust() { return this.page.evaluate(() => new Promise((k) => queueMicrotask(() => Promise.resolve().then(k)))).then(() => this.page.waitForTimeout(30)); }
}

async function openPagina(browser, basis, opzet = {}) {
  const context = await browser.newContext({ locale: opzet.locale || "nl-BE", viewport: opzet.viewport || { width: 1240, height: 800 } });
  const page = await context.newPage();
  const p = new Pagina(page);
  page.on("console", (m) => { if (m.type() === "error") p.fouten.push("console: " + m.text()); });
  page.on("pageerror", (e) => p.fouten.push("pagina: " + e.message));
  await page.clock.install({ time: T0 });
  await page.clock.pauseAt(T0 + 1000);
  if (opzet.opslag) {
    await page.addInitScript((o) => { Object.entries(o).forEach(([k, v]) => localStorage.setItem(k, v)); }, opzet.opslag);
  }
  await page.addInitScript(installeerNep, opzet);
  await page.goto(basis + "/index.html");
  await page.waitForFunction(() => window.__nep && window.__nep.roepen.some((r) => r.naam === "menu_tekst"));
  await p.rust();
  p.context = context;
  return p;
}

async function sluitPagina(p) {
  const schendingen = await p.page.evaluate(() => window.__nep.schendingen).catch(() => []);
  await p.context.close();
  const alles = p.fouten.concat(schendingen.map((s) => "inhoudsregel: " + s));
  if (alles.length) throw new Error("fouten in de pagina:\n  " + alles.join("\n  "));
}

function tijdelijkeMap() { return fs.mkdtempSync(path.join(os.tmpdir(), "norvi-ui-")); }

module.exports = { startBrowser, startServer, openPagina, sluitPagina, tijdelijkeMap, T0 };
