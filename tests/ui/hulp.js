// Shared pieces of the page tests: one chromium, one loopback server, a fresh context per test
// with the fake bridge and the test clock, and the checks every test ends with.
"use strict";
const os = require("os");
const fs = require("fs");
const crypto = require("crypto");
const path = require("path");
const { chromium } = require("playwright-core");
const { startServer } = require("./server");
const { installeerNep } = require("./nep");

const T0 = Date.parse("2026-03-02T09:30:00Z");

// What the real backend sent and answered (tests/ui_opname.cpp): real scans of fixture images,
// and the result commands over the tests' own sample lists, by a key of the list.
const OPNAME = path.join(__dirname, "opname");
const leesOpname = (naam) => { try { return JSON.parse(fs.readFileSync(path.join(OPNAME, naam), "utf8")); } catch (e) { return {}; } };
const SCANS = leesOpname("scans.json");
const LIJSTEN = leesOpname("lijsten.json");
const lijstSleutel = (vondsten) => crypto.createHash("sha256").update(JSON.stringify(vondsten)).digest("hex").slice(0, 16);
function scanOpname(naam) {
  const s = SCANS.scans && SCANS.scans[naam];
  if (!s) throw new Error("geen opname van de scan " + naam + ": draai tests/ui/neem_op.sh");
  return s;
}

// With NORVI_UI_VERZAMEL set, the requests that no recording answered are gathered for the recorder.
const verzameld = { lijsten: {}, scans: {} };
function verzamel(opzet, gemist) {
  if (!gemist.length) return;
  if (opzet.scan) {
    const lijst = verzameld.scans[opzet.scan] = verzameld.scans[opzet.scan] || [];
    gemist.forEach((v) => { if (lijst.indexOf(v) < 0) lijst.push(v); });
  } else {
    const vondsten = opzet.vondsten || [];
    const k = lijstSleutel(vondsten);
    const l = verzameld.lijsten[k] = verzameld.lijsten[k] || { vondsten, vragen: [] };
    gemist.forEach((v) => { if (l.vragen.indexOf(v) < 0) l.vragen.push(v); });
  }
}
function schrijfVerzameld() {
  const pad = path.join(OPNAME, "vragen.json");
  const oud = leesOpname("vragen.json");
  const uit = { lijsten: Object.assign({}, oud.lijsten), scans: Object.assign({}, oud.scans) };
  for (const [k, l] of Object.entries(verzameld.lijsten)) {
    const was = uit.lijsten[k] || { vondsten: l.vondsten, vragen: [] };
    uit.lijsten[k] = { vondsten: l.vondsten, vragen: Array.from(new Set(was.vragen.concat(l.vragen))).sort() };
  }
  for (const [k, l] of Object.entries(verzameld.scans)) uit.scans[k] = Array.from(new Set((uit.scans[k] || []).concat(l))).sort();
  fs.writeFileSync(pad, JSON.stringify(uit, null, 1) + "\n");
  return Object.values(verzameld.lijsten).reduce((n, l) => n + l.vragen.length, 0) + Object.values(verzameld.scans).reduce((n, l) => n + l.length, 0);
}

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
  // Releases the held previews of these ids only.
  laatVoorbeeld(ids) { return this.page.evaluate((l) => window.__nep.laat("voorbeeld", (a) => l.indexOf(a.id) >= 0), ids); }
  // The held previews, by id, in the order they were asked.
  vastgehoudenVoorbeelden() { return this.page.evaluate(() => (window.__nep.vastgehouden.voorbeeld || []).map((x) => x.args.id)); }
  // Sends the events of a recorded scan, in order, up to (not including) the first of the name given.
  async speelScan(naam, tot) {
    for (const [g, payload] of scanOpname(naam).gebeurtenissen) {
      if (g === tot) return;
      await this.stuur(g, payload);
    }
  }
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
  const opname = opzet.scan ? scanOpname(opzet.scan).antwoorden : (LIJSTEN[lijstSleutel(opzet.vondsten || [])] || {});
  const naarPagina = Object.assign({}, opzet, { vondsten: undefined, opname, vervangen: SCANS.vervangen });
  await page.addInitScript(installeerNep, naarPagina);
  await page.goto(basis + "/index.html");
  await page.waitForFunction(() => window.__nep && window.__nep.roepen.some((r) => r.naam === "menu_tekst"));
  await p.rust();
  p.context = context;
  p.opzet = opzet;
  return p;
}

async function sluitPagina(p) {
  await bewaarGemist(p);
  const schendingen = await p.page.evaluate(() => window.__nep.schendingen).catch(() => []);
  await p.context.close();
  const alles = p.fouten.concat(schendingen.map((s) => "inhoudsregel: " + s));
  if (alles.length) throw new Error("fouten in de pagina:\n  " + alles.join("\n  "));
}

async function bewaarGemist(p) {
  if (!process.env.NORVI_UI_VERZAMEL) return;
  verzamel(p.opzet || {}, await p.page.evaluate(() => window.__nep.gemist).catch(() => []));
}

function tijdelijkeMap() { return fs.mkdtempSync(path.join(os.tmpdir(), "norvi-ui-")); }

module.exports = { startBrowser, startServer, openPagina, sluitPagina, bewaarGemist, schrijfVerzameld, scanOpname, tijdelijkeMap, T0 };
