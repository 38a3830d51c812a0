"use strict";
const assert = require("assert");
test("rook", async (p) => {
  assert.strictEqual(await p.tekst("#scherm-start h1"), "Waar wil je verwijderde bestanden zoeken?");
});
