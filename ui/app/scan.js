// ---------------------------------------------------------------- scan

function startScan() {
  var k = st.keuze;
  if (!k) return;
  var beheerder = !!(st.info && st.info.beheerder);
  if ((k.soort === "schijf" || k.soort === "toestel") && !beheerder) { herstart(k.letter || null); return; }
  var ntfs = k.fs === "NTFS";
  var zonderDiep = k.soort === "prullenbak" || k.soort === "map";
  var vraag = {
    soort: k.soort,
    letter: k.letter != null ? k.letter : null,
    pad: k.pad != null ? k.pad : null,
    begin: k.begin != null ? k.begin : null,
    lengte: k.lengte != null ? k.lengte : null,
    nr: k.nr != null ? k.nr : null,
    diep: (st.diep || !ntfs) && !zonderDiep,
    alleen_vrij: st.vrij,
    ook_bestaand: ntfs && $("opt-bestaand").checked,
    versies: k.soort === "schijf" && $("opt-versies").checked
  };
  $("knop-start").disabled = true;
  roep("start_scan", { vraag: vraag }).then(function () {
    st.bezig = true;
    st.scanStart = Date.now();
    st.gekozen = new Set();
    st.gekozenGrootte = {};
    st.actief = null;
    st.filter.map = "";
    st.heeftResultaten = true;
    st.items = [];
    st.totaal = 0;
    intern.scanKeuze = Object.assign({}, k);
    intern.scanVraag = vraag;
    intern.referentie = null;
    intern.pagina = null;
    intern.boom = null;
    intern.detailItem = null;
    intern.laatsteVoortgang = null;
    intern.scanTitel = "scan_bezig";
    toonDetailsLeeg();
    tekenSelectie();
    bereidScanSchermVoor();
    clearInterval(intern.klok);
    intern.klok = setInterval(tekenVerstreken, 1000);
    toonScherm("scan");
  }, function (e) { toast(foutTekst(e)); }).then(function () { $("knop-start").disabled = !st.keuze; });
}

function bereidScanSchermVoor() {
  var k = intern.scanKeuze, v = intern.scanVraag;
  var snelZichtbaar = k.fs === "NTFS" || k.soort === "prullenbak" || k.soort === "map";
  toon($("fase-snel"), snelZichtbaar);
  toon($("fase-diep"), !!v.diep);
  $("fase-snel").className = "fase" + (snelZichtbaar ? "" : " verborgen");
  $("fase-diep").className = "fase" + (v.diep ? "" : " verborgen");
  $("ring-boog").setAttribute("stroke-dashoffset", String(RING_OMTREK));
  $("scan-pct").textContent = "0%";
  $("scan-fase").textContent = "";
  $("scan-gevonden").textContent = telling(0);
  $("scan-resterend").textContent = "–";
  $("scan-bron").textContent = schoon(k.naam);
  $("scan-meldingen").replaceChildren();
  toon($("knop-stop"), true);
  tekenScanTeksten();
  tekenVerstreken();
  toon($("strip"), true);
  $("strip-tekst").textContent = "";
  $("strip-balk").style.width = "0%";
}

function tekenScanTeksten() {
  $("scan-titel").textContent = t(intern.scanTitel);
  var k = intern.scanKeuze;
  if (k) $("fase-snel-naam").textContent = t(k.soort === "prullenbak" ? "prullenbak" : k.soort === "map" ? "fase_versies" : "snel_titel");
  var v = intern.laatsteVoortgang;
  if (v) {
    $("scan-fase").textContent = t("fase_" + v.fase);
    $("strip-tekst").textContent = t("fase_" + v.fase) + " · " + Math.floor(voortgangPromille(v) / 10) + "% · " + telling(v.gevonden);
  }
}

function voortgangPromille(v) { return Math.max(0, Math.min(1000, Number(v.promille) || 0)); }

function tekenVerstreken() {
  if (!st.scanStart) return;
  $("scan-verstreken").textContent = duur((Date.now() - st.scanStart) / 1000);
}

function zetFase(id, stand) {
  var f = $(id);
  f.classList.toggle("bezig", stand === "bezig");
  f.classList.toggle("klaar", stand === "klaar");
}

function opVoortgang(v) {
  if (!v || !st.bezig) return;
  var pm = voortgangPromille(v);
  intern.laatsteVoortgang = v;
  $("ring-boog").setAttribute("stroke-dashoffset", String(RING_OMTREK * (1 - pm / 1000)));
  var pct = Math.floor(pm / 10);
  $("scan-pct").textContent = pct + "%";
  $("scan-gevonden").textContent = telling(v.gevonden);
  $("scan-fase").textContent = t("fase_" + v.fase);
  if (v.fase === "diep") {
    zetFase("fase-snel", "klaar");
    zetFase("fase-diep", "bezig");
  } else {
    zetFase("fase-snel", pm >= 1000 ? "klaar" : "bezig");
  }
  var nu = Date.now();
  if (v.fase === "diep" && pm > 5) {
    var ref = intern.referentie;
    if (!ref) intern.referentie = { tijd: nu, promille: pm };
    else if (nu - ref.tijd > 3000 && pm > ref.promille) {
      $("scan-resterend").textContent = duur((1000 - pm) * ((nu - ref.tijd) / 1000) / (pm - ref.promille));
    }
  }
  tekenVerstreken();
  var naam = intern.scanKeuze ? schoon(intern.scanKeuze.naam) : "";
  if (v.fase === "diep" && v.tekst) $("scan-bron").textContent = naam + " · " + schoon(v.tekst);
  // The quick scan reports every batch of the file table with its count of records; a quick-scan
  // report with any other text says that the volume could not be read as NTFS. The scan goes on with
  // the deep scan, but the user must learn why the quick results are missing.
  if (v.fase === "snel" && v.tekst && !SNEL_STAND.test(v.tekst)) {
    var vak = $("scan-meldingen"), tekst = schoon(v.tekst);
    var al = Array.prototype.some.call(vak.children, function (c) { return c.dataset.tekst === tekst; });
    if (!al) { var m = melding("waarschuwing", null, tekst); m.dataset.tekst = tekst; vak.append(m); toast(tekst); }
  }
  $("strip-tekst").textContent = t("fase_" + v.fase) + " · " + pct + "% · " + telling(v.gevonden);
  $("strip-balk").style.width = (pm / 10) + "%";
  if (intern.scherm === "resultaten" && !intern.zachtGepland) {
    intern.zachtGepland = setTimeout(function () { intern.zachtGepland = null; laadResultaten(true); }, 900);
  }
}

function opScanInfo(i) {
  if (!i) return;
  if (heeft(i, "schaduwkopieen")) toast(t("info_schaduw", { n: telling(i.schaduwkopieen) }), 6000, true);
  else toast(t("info_map", { p: telling(i.prullenbakken), s: telling(i.momentopnamen) }), 6000, true);
}

function opScanKlaar(e) {
  e = e || {};
  st.bezig = false;
  clearInterval(intern.klok);
  intern.klok = null;
  toon($("strip"), false);
  // A selection made during the scan may now be wiped.
  tekenSelectie();
  if (e.fout) {
    toonScherm("start");
    toast(String(e.fout), 7000);
    return;
  }
  $("ring-boog").setAttribute("stroke-dashoffset", "0");
  $("scan-pct").textContent = "100%";
  intern.scanTitel = e.gestopt ? "scan_gestopt" : "scan_klaar";
  $("scan-titel").textContent = t(intern.scanTitel);
  $("scan-resterend").textContent = "0:00";
  toon($("knop-stop"), false);
  toonScherm("resultaten");
  toast(t("klaar_melding", { n: telling(e.aantal), s: duur(e.seconden) }));
  laadResultaten(false);
}

function stopScan() { roep("stop_scan", { wat: "scan" }).catch(function (e) { toast(foutTekst(e)); }); }
function stopTaak() { roep("stop_scan", { wat: "taak" }).catch(function (e) { toast(foutTekst(e)); }); }
