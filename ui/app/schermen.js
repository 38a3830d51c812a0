// ---------------------------------------------------------------- screens and title bar

function toonScherm(naam) {
  intern.scherm = naam;
  ["start", "scan", "resultaten", "wissen", "uitleg", "over"].forEach(function (s) {
    toon($("scherm-" + s), s === naam);
  });
  var tab = naam === "scan" ? "start" : naam;
  document.querySelectorAll(".tab").forEach(function (b) { b.classList.toggle("actief", b.dataset.tab === tab); });
  if (naam !== "wissen") $("sleepzone").classList.remove("over");
  plaatsToast();
}

function opTab(tab) {
  if (tab === "start" && st.bezig) { toonScherm("scan"); return; }
  toonScherm(tab);
  if (tab === "resultaten") laadResultaten(false);
}

function tekenPil() {
  var pil = $("beheer-pil");
  var ja = !!(st.info && st.info.beheerder);
  pil.textContent = ja ? t("beheerder_ja") : t("beheerder_nee");
  pil.title = ja ? t("beheerder_ja_uitleg") : t("beheerder_nee_uitleg");
  pil.classList.toggle("ja", ja);
  pil.classList.toggle("nee", !ja);
}

// The backend's two fixed answers when no elevated program started, shown in the page's language.
var HERSTART_FOUTEN = {
  "Je hebt de vraag om beheerdersrechten geweigerd.": "herstart_geweigerd",
  "Op dit systeem kan NorviSalv geen beheerdersrechten vragen.": "herstart_niet_hier"
};

function herstart(letter) {
  roep("herstart_beheerder", { letter: letter || null }).catch(function (e) {
    var tekst = foutTekst(e);
    toast(heeft(HERSTART_FOUTEN, tekst) ? t(HERSTART_FOUTEN[tekst]) : tekst);
  });
}
