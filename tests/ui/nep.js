// The fake bridge: a scripted window.norvi installed before the page's own scripts run. It records
// every call, answers from a table (a value, {fout: text}, or a held answer released by the test),
// and keeps a small result list so that `resultaten`, `alle_ids` and `mappen` answer as the
// program does. Runs inside the page.
"use strict";

function installeerNep(opzet) {
  const nep = {
    roepen: [],
    antwoorden: Object.assign({
      info: { beheerder: false, soorten: "JPG, PNG", start_kopie: null, start_schijf: null, start_vernietig: [], versie: "0.1.0" },
      schijven: [],
      menu_tekst: null, herstart_beheerder: null, start_scan: null, stop_scan: null, open_map: null, open_link: null,
      herstel: null, vernietig: null, wis_vrije_ruimte: null, controleer_doel: { zelfde: false, vrij: 0 }
    }, opzet.antwoorden || {}),
    voorbeelden: opzet.voorbeelden || {},
    vondsten: opzet.vondsten || [],
    dialoog: opzet.dialoog || [],
    dialogen: [],
    vensterRoepen: [],
    luisteraars: {},
    vastgehouden: {},
    houdVast: new Set(opzet.houdVast || []),
    schendingen: []
  };
  document.addEventListener("securitypolicyviolation", (e) => nep.schendingen.push(e.violatedDirective + " " + e.blockedURI));

  const kopie = (x) => (x === undefined ? undefined : JSON.parse(JSON.stringify(x)));
  const laag = (s) => String(s).toLowerCase();
  const ALTIJD = (f) => f != null;

  function past(v, f) {
    if (ALTIJD(f.soort) && f.soort !== "alle" && v.soort !== f.soort) return false;
    if (ALTIJD(f.staten) && f.staten.indexOf(v.staat) < 0) return false;
    if (ALTIJD(f.herkomst) && f.herkomst !== "alle" && v.herkomst !== f.herkomst) return false;
    if (f.map && !(v.map === f.map || v.map.startsWith(f.map + "\\"))) return false;
    if (ALTIJD(f.min_grootte) && v.grootte < f.min_grootte) return false;
    const z = laag(f.zoek || "");
    return !z || laag(v.naam).includes(z) || laag(v.map).includes(z);
  }
  const STAAT = ["goed", "deels", "overschreven", "onbekend"];
  function sorteer(lijst, f) {
    const s = f.sorteer, cmp = {
      gewijzigd: (a, b) => a.gewijzigd - b.gewijzigd,
      grootte: (a, b) => a.grootte - b.grootte,
      map: (a, b) => (a.map < b.map ? -1 : a.map > b.map ? 1 : a.naam < b.naam ? -1 : a.naam > b.naam ? 1 : 0),
      naam: (a, b) => (laag(a.naam) < laag(b.naam) ? -1 : laag(a.naam) > laag(b.naam) ? 1 : 0)
    }[s] || ((a, b) => STAAT.indexOf(a.staat) - STAAT.indexOf(b.staat) || b.grootte - a.grootte);
    const uit = lijst.slice().sort(cmp);
    return f.af ? uit.reverse() : uit;
  }
  const achterkant = {
    resultaten(a) {
      const f = a.filter, zonderSoort = Object.assign({}, f, { soort: null });
      const tellingen = {}, staten = {};
      for (const v of nep.vondsten) {
        staten[v.staat] = (staten[v.staat] || 0) + 1;
        if (past(v, zonderSoort)) {
          for (const k of [v.soort, "alle"]) { tellingen[k] = tellingen[k] || [0, 0]; tellingen[k][0]++; tellingen[k][1] += v.grootte; }
        }
      }
      const passend = sorteer(nep.vondsten.filter((v) => past(v, f)), f);
      const van = Math.min(f.van || 0, passend.length), aantal = f.aantal == null ? 200 : f.aantal;
      return { alles: nep.vondsten.length, totaal: passend.length, grootte: passend.reduce((s, v) => s + v.grootte, 0),
        tellingen, staten, items: passend.slice(van, van + aantal) };
    },
    alle_ids(a) { return nep.vondsten.filter((v) => past(v, a.filter)).map((v) => v.id); },
    mappen() {
      const tel = new Map();
      for (const v of nep.vondsten) {
        let pad = "";
        for (const stuk of v.map.split("\\").filter(Boolean)) { pad += "\\" + stuk; tel.set(pad, (tel.get(pad) || 0) + 1); }
      }
      return Array.from(tel.entries()).sort((a, b) => (a[0] < b[0] ? -1 : 1)).slice(0, 3000);
    },
    voorbeeld(a) {
      const x = nep.voorbeelden[a.id];
      return x === undefined ? { __weigering: "Niet gevonden" } : x;
    }
  };

  function antwoord(naam, args) {
    if (naam in achterkant && !(naam in nep.antwoorden)) {
      const r = achterkant[naam](args);
      return r && r.__weigering ? Promise.reject(r.__weigering) : Promise.resolve(kopie(r));
    }
    if (!(naam in nep.antwoorden)) return Promise.reject("Command " + naam + " not found");
    const a = nep.antwoorden[naam];
    if (a && typeof a === "object" && !Array.isArray(a) && Object.keys(a).length === 1 && "fout" in a) return Promise.reject(a.fout);
    return Promise.resolve(kopie(a));
  }

  window.__nep = nep;
  nep.stuur = (naam, payload) => (nep.luisteraars[naam] || []).slice().forEach((h) => h({ payload: kopie(payload) }));
  nep.laat = (naam) => { const w = nep.vastgehouden[naam] || []; nep.vastgehouden[naam] = []; w.forEach((f) => f()); };
  nep.van = (naam) => nep.roepen.filter((r) => r.naam === naam).map((r) => r.args);

  window.norvi = {
    invoke(naam, args) {
      nep.roepen.push({ naam, args: kopie(args) });
      if (nep.houdVast.has(naam)) {
        return new Promise((ja, nee) => {
          (nep.vastgehouden[naam] = nep.vastgehouden[naam] || []).push(() => antwoord(naam, args).then(ja, nee));
        });
      }
      return antwoord(naam, args);
    },
    listen(naam, fn) {
      (nep.luisteraars[naam] = nep.luisteraars[naam] || []).push(fn);
      return () => { nep.luisteraars[naam] = nep.luisteraars[naam].filter((h) => h !== fn); };
    },
    venster: {
      minimaliseer: () => nep.vensterRoepen.push("minimaliseer"),
      wissel_maximaal: () => nep.vensterRoepen.push("wissel_maximaal"),
      sluit: () => nep.vensterRoepen.push("sluit"),
      sleep: () => nep.vensterRoepen.push("sleep")
    },
    dialoog: {
      open(opties) { nep.dialogen.push(kopie(opties)); return Promise.resolve(nep.dialoog.length ? nep.dialoog.shift() : null); }
    }
  };
}

module.exports = { installeerNep };
