// The fake bridge: a scripted window.norvi installed before the page's own scripts run. It records
// every call and answers from a table (a value, {fout: text}, or a held answer released by the
// test); `resultaten`, `alle_ids`, `mappen` and the previews of a recorded scan answer from a
// recording of the real backend. Runs inside the page.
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

  // The result commands answer what the real backend answered to the same request, recorded by
  // tests/ui_opname.cpp (tests/ui/opname/); a request it never saw is refused and noted, so that
  // the recorder can be asked for it (tests/ui/neem_op.sh).
  const opname = opzet.opname || {};
  nep.gemist = [];
  nep.ingehaald = [];
  function uitOpname(naam, args) {
    const vraag = naam + " " + JSON.stringify(args || {});
    const a = opname[vraag];
    if (!a) {
      nep.gemist.push(vraag);
      console.error("geen opname van " + vraag + " (tests/ui/neem_op.sh neemt het op)");
      return { __weigering: "geen opname van " + vraag };
    }
    return "fout" in a ? { __weigering: a.fout } : a.ok;
  }

  // The backend stops a preview that this many newer ones overtook while it was still unanswered,
  // and answers it with its fixed text.
  const INGEHAALD_NA = 3;
  let voorbeeldNr = 0;
  const openVoorbeelden = [];
  function haalIn() {
    for (const w of openVoorbeelden.slice()) {
      if (voorbeeldNr - w.nr < INGEHAALD_NA) continue;
      openVoorbeelden.splice(openVoorbeelden.indexOf(w), 1);
      w.nee(opzet.vervangen);
      nep.ingehaald.push(w.id);
    }
  }

  const achterkant = {
    resultaten: (a) => uitOpname("resultaten", a),
    alle_ids: (a) => uitOpname("alle_ids", a),
    mappen: (a) => uitOpname("mappen", a),
    voorbeeld(a) {
      const x = nep.voorbeelden[a.id];
      if (x === undefined && opzet.scan) return uitOpname("voorbeeld", a);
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
  // Releases the held calls of this command; with a test, only those whose arguments pass it.
  nep.laat = (naam, test) => {
    const w = nep.vastgehouden[naam] || [];
    const los = test ? w.filter((x) => test(x.args)) : w;
    nep.vastgehouden[naam] = w.filter((x) => los.indexOf(x) < 0);
    los.forEach((x) => x.geef());
  };
  nep.van = (naam) => nep.roepen.filter((r) => r.naam === naam).map((r) => r.args);

  window.norvi = {
    invoke(naam, args) {
      nep.roepen.push({ naam, args: kopie(args) });
      const houd = nep.houdVast.has(naam) || (naam === "voorbeeld" && (opzet.houdVoorbeelden || []).indexOf(args && args.id) >= 0);
      if (naam === "voorbeeld") voorbeeldNr++;
      if (houd) {
        return new Promise((ja, nee) => {
          const open = { nr: voorbeeldNr, nee, id: args && args.id };
          if (naam === "voorbeeld") openVoorbeelden.push(open);
          (nep.vastgehouden[naam] = nep.vastgehouden[naam] || []).push({ args: kopie(args), geef: () => {
            const i = openVoorbeelden.indexOf(open);
            if (naam === "voorbeeld" && i < 0) return; // overtaken meanwhile
            if (i >= 0) openVoorbeelden.splice(i, 1);
            antwoord(naam, args).then(ja, nee);
          } });
          haalIn();
        });
      }
      if (naam === "voorbeeld") haalIn();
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
