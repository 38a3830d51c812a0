// Serves ui/ on a loopback port with the content rules of the program's own page scheme. app.js is
// joined from ui/app/ by the build's own script when the server starts, so the tests always run the
// parts as they stand.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");
const { execFileSync } = require("child_process");

const UI = path.resolve(__dirname, "../../ui");
const SAMENVOEGER = path.resolve(__dirname, "../../ontwerp/voeg_app_samen.py");
const REGELS = "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; " +
  "media-src 'self' data: blob:; frame-src blob:; object-src blob:";
const SOORTEN = { ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8", ".png": "image/png" };

function startServer() {
  const app = execFileSync("python3", [SAMENVOEGER, "-"], { stdio: ["ignore", "pipe", "inherit"] });
  const server = http.createServer((vraag, antwoord) => {
    const naam = decodeURIComponent(new URL(vraag.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    if (naam === "app.js") {
      antwoord.writeHead(200, { "Content-Type": SOORTEN[".js"], "Content-Security-Policy": REGELS, "Cache-Control": "no-store" });
      antwoord.end(app);
      return;
    }
    const pad = path.join(UI, naam);
    if (!pad.startsWith(UI + path.sep) || !fs.existsSync(pad) || !fs.statSync(pad).isFile()) {
      antwoord.writeHead(404, { "Content-Security-Policy": REGELS });
      antwoord.end("niet gevonden");
      return;
    }
    antwoord.writeHead(200, {
      "Content-Type": SOORTEN[path.extname(pad)] || "application/octet-stream",
      "Content-Security-Policy": REGELS,
      "Cache-Control": "no-store"
    });
    fs.createReadStream(pad).pipe(antwoord);
  });
  return new Promise((klaar) => server.listen(0, "127.0.0.1", () => klaar(server)));
}

module.exports = { startServer, REGELS };
