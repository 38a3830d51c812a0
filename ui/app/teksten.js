// ---------------------------------------------------------------- texts

function heeft(obj, sleutel) {
  return obj != null && Object.prototype.hasOwnProperty.call(obj, sleutel);
}

function t(sleutel, waarden) {
  var tekst;
  if (heeft(TEKSTEN[taal], sleutel)) tekst = TEKSTEN[taal][sleutel];
  else if (heeft(TEKSTEN.en, sleutel)) tekst = TEKSTEN.en[sleutel];
  else if (heeft(TEKSTEN.nl, sleutel)) tekst = TEKSTEN.nl[sleutel];
  else tekst = String(sleutel);
  return tekst.replace(/\{(\w+)\}/g, function (_, naam) {
    return waarden && heeft(waarden, naam) && waarden[naam] != null ? String(waarden[naam]) : "";
  });
}

function kiesStartTaal() {
  var code = null;
  try { code = localStorage.getItem("nv_taal"); } catch (e) { code = null; }
  if (!code) {
    var browser = navigator.language || "";
    code = browser ? browser.slice(0, 2).toLowerCase() : "nl";
  }
  if (!heeft(TEKSTEN, code)) code = "en";
  return code;
}

function pasStatischeTekstenToe() {
  document.querySelectorAll("[data-t]").forEach(function (e) { e.textContent = t(e.dataset.t); });
  document.querySelectorAll("[data-tp]").forEach(function (e) { e.placeholder = t(e.dataset.tp); });
  document.querySelectorAll("[data-ti]").forEach(function (e) { e.title = t(e.dataset.ti); });
}

function zetTaal(code) {
  if (!heeft(TEKSTEN, code)) code = "en";
  taal = code;
  try { localStorage.setItem("nv_taal", code); } catch (e) { /* storage may be unavailable */ }
  document.documentElement.lang = code;
  document.documentElement.dir = code === "ar" ? "rtl" : "ltr";
  $("taalkeuze").value = code;
  roep("menu_tekst", { tekst: t("menu_tekst") }).catch(function () { /* the menu text is a courtesy */ });
  pasStatischeTekstenToe();
  tekenPil();
  tekenKaarten();
  tekenOpties();
  tekenHerkomstKeuze();
  tekenScanTeksten();
  if (st.heeftResultaten && intern.pagina) {
    tekenFilters(intern.pagina);
    tekenLijst();
    if (intern.boom) tekenBoom(intern.boom);
  } else {
    tekenLijst();
  }
  if (intern.detailItem) toonDetails(intern.detailItem);
  else toonDetailsLeeg();
  tekenSelectie();
  tekenPaden();
  tekenVrijSchijven();
  Object.keys(intern.hertekenen).forEach(function (slot) { intern.hertekenen[slot](); });
  if (modalOpen("herstel")) toonHerstelModal();
}

// Draws a part of the page that holds texts, now and again at every change of language; a later
// drawing of the same slot takes its place.
function tekenInTaal(slot, teken) {
  intern.hertekenen[slot] = teken;
  teken();
}
