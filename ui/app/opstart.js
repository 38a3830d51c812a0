// ---------------------------------------------------------------- start of the page

function bindStatisch() {
  document.querySelectorAll(".tab").forEach(function (b) { b.addEventListener("click", function () { opTab(b.dataset.tab); }); });
  $("beheer-pil").addEventListener("click", function () {
    if (st.info && st.info.beheerder) return;
    herstart(st.keuze && st.keuze.soort === "schijf" ? st.keuze.letter : null);
  });
  var taalkeuze = $("taalkeuze");
  Object.keys(TAALNAMEN).forEach(function (code) {
    if (heeft(TEKSTEN, code)) taalkeuze.append(el("option", { value: code, text: TAALNAMEN[code] }));
  });
  taalkeuze.addEventListener("change", function () { zetTaal(taalkeuze.value); });
  var venster = function (naam) { try { window.norvi.venster[naam](); } catch (e) { /* no window controls */ } };
  $("v-min").addEventListener("click", function () { venster("minimaliseer"); });
  $("v-max").addEventListener("click", function () { venster("wissel_maximaal"); });
  $("v-sluit").addEventListener("click", function () { venster("sluit"); });
  // The title bar and the brand block carry data-norvi-sleep: the shell moves the window from there
  // and toggles maximise on a double click.
  $("opt-diep").addEventListener("click", opDiepKlik);
  $("opt-vrij").addEventListener("change", function () { st.vrij = $("opt-vrij").checked; });
  $("knop-start").addEventListener("click", startScan);
  $("knop-stop").addEventListener("click", stopScan);
  $("knop-strip-stop").addEventListener("click", stopScan);
  $("knop-bekijk-nu").addEventListener("click", function () { toonScherm("resultaten"); laadResultaten(false); });
  $("knop-bekijk").addEventListener("click", function () { toonScherm("scan"); });
  window.addEventListener("resize", function () {
    var hex = document.querySelector("#voorbeeld > pre.hex");
    if (hex) { hex.style.fontSize = ""; pasHexIn(hex); }
  });
  $("zoek").addEventListener("input", function () {
    clearTimeout(intern.zoekTimer);
    intern.zoekTimer = setTimeout(function () { st.filter.zoek = $("zoek").value; opnieuwLaden(); }, 250);
  });
  $("herkomst").addEventListener("change", function () { st.filter.herkomst = $("herkomst").value; opnieuwLaden(); });
  document.querySelectorAll("#kop [data-kolom]").forEach(function (b) { b.addEventListener("click", function () { opKolom(b.dataset.kolom); }); });
  $("alles-kiezen").addEventListener("change", function () { kiesAlles($("alles-kiezen").checked); });
  $("knop-meer").addEventListener("click", laadMeer);
  $("knop-lijst").addEventListener("click", function () { zetWeergave("lijst"); });
  $("knop-raster").addEventListener("click", function () { zetWeergave("raster"); });
  $("knop-nieuw").addEventListener("click", function () {
    if (st.bezig) { toast(t("nog_bezig")); toonScherm("scan"); return; }
    toonScherm("start");
  });
  $("knop-herstel").addEventListener("click", function () { openHerstel(Array.from(st.gekozen), gekozenGrootte()); });
  $("knop-wis").addEventListener("click", openWis);
  $("knop-v-bestanden").addEventListener("click", function () { kiesTeVernietigen(false); });
  $("knop-v-map").addEventListener("click", function () { kiesTeVernietigen(true); });
  $("v-zeker").addEventListener("change", tekenVernietigKnop);
  $("knop-v-start").addEventListener("click", bevestigVernietig);
  $("knop-vr-start").addEventListener("click", bevestigVrij);
  $("knop-vr-stop").addEventListener("click", stopTaak);
  document.querySelectorAll(".passen[data-groep]").forEach(function (vak) { vak.replaceWith(passenKeuze(vak.dataset.groep)); });
  document.querySelectorAll("[data-url]").forEach(function (b) {
    b.addEventListener("click", function () { roep("open_link", { url: b.dataset.url }).catch(function () { /* nothing to show */ }); });
  });
  $("waas").addEventListener("mousedown", function (ev) { if (ev.target === $("waas") && !(intern.herstel && intern.herstel.bezig)) sluitModal(); });
  document.addEventListener("keydown", function (ev) { if (ev.key === "Escape") sluitModal(); });
}

function luisterNaarEvents() {
  luister("voortgang", opVoortgang);
  luister("info", opScanInfo);
  luister("scan_klaar", opScanKlaar);
  luister("herstel", opHerstel);
  luister("herstel_klaar", opHerstelKlaar);
  luister("vernietig", opVernietig);
  luister("vernietig_klaar", opVernietigKlaar);
  luister("wis_vrij", opWisVrij);
  luister("wis_vrij_klaar", opWisVrijKlaar);
  luister("vernietig_paden", opVernietigPaden);
  luister(SLEEP_EVENTS.binnen, opSleepBinnen);
  luister(SLEEP_EVENTS.buiten, opSleepBuiten);
  luister(SLEEP_EVENTS.los, opSleepLos);
}

function startPagina() {
  bindStatisch();
  taal = kiesStartTaal();
  pasStatischeTekstenToe();
  tekenHerkomstKeuze();
  toonDetailsLeeg();
  tekenLijst();
  tekenSelectie();
  toonScherm("start");
  luisterNaarEvents();
  roep("info").then(function (i) { return i; }, function (e) {
    toast(foutTekst(e));
    return null;
  }).then(function (i) {
    st.info = i || { beheerder: false, soorten: "", start_kopie: null, start_schijf: null, start_vernietig: [], versie: "" };
    return roep("schijven").then(function (s) { return s; }, function (e) { toast(foutTekst(e)); return []; });
  }).then(function (schijven) {
    st.schijven = Array.isArray(schijven) ? schijven : [];
    $("over-versie").textContent = "v" + (st.info.versie || "");
    $("over-soorten").textContent = String(st.info.soorten || "");
    zetTaal(kiesStartTaal());
    var paden = Array.isArray(st.info.start_vernietig) ? st.info.start_vernietig : [];
    if (paden.length) opVernietigPaden(paden);
    if (st.info.start_kopie) openKopie(st.info.start_kopie);
    if (st.info.start_schijf) {
      var letter = String(st.info.start_schijf).charAt(0).toUpperCase();
      var d = st.schijven.find(function (x) { return String(x.letter).toUpperCase() === letter; });
      if (d) kiesSchijf(d);
    }
  });
}

if (window.norvi) startPagina();
else window.addEventListener("DOMContentLoaded", function () { if (window.norvi) startPagina(); });
