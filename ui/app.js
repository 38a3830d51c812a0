// The page of NorviSalv: every screen and flow. It keeps no results of its own; it asks the program
// through the bridge window.norvi and redraws. Everything that comes from a disk (names, folders,
// notes, reasons, text previews) reaches the page as text only, never as markup.
"use strict";

// ---------------------------------------------------------------- state

var ALLE_STATEN = ["goed", "deels", "overschreven", "onbekend"];
var SOORTEN = ["alle", "foto", "document", "video", "muziek", "archief", "ontwerp", "overig"];
var SOORT_TEKEN = { alle: "◎", foto: "🖼", document: "📄", video: "🎬", muziek: "🎵", archief: "🗜", ontwerp: "🎨", overig: "•" };
var HERKOMSTEN = ["alle", "snel", "diep", "prullenbak", "versie", "bestaand"];
var ALTIJD_GOED = ["prullenbak", "versie", "bestaand"];
var BEELD_EXT = ["jpg", "jpeg", "jfif", "png", "gif", "bmp", "webp", "avif", "ico", "heic", "heif", "tif", "tiff", "dng", "cr2",
  "cr3", "nef", "nrw", "arw", "srf", "sr2", "pef", "orf", "rw2", "raf", "psd", "psb", "eps", "jxr", "wdp"];
var VIDEO_EXT = ["mp4", "m4v", "webm"];
var RING_OMTREK = 326.7;
// The text of the quick scan's batch reports: records done and records in the file table.
var SNEL_STAND = /^\d+ van \d+ records$/;
// The backend's answer to a preview that newer requests overtook before it was done.
var VOORBEELD_VERVANGEN = "Vervangen door een nieuwer voorbeeld";
// The shell reports files dropped on the window under these event names; the payload carries `paths`.
var SLEEP_EVENTS = { binnen: "slepen_binnen", buiten: "slepen_buiten", los: "slepen_los" };

var st = {
  info: null,
  schijven: [],
  keuze: null,
  diep: true,
  vrij: true,
  bezig: false,
  scanStart: 0,
  filter: { soort: "alle", staten: ALLE_STATEN.slice(), zoek: "", map: "", herkomst: "alle", sorteer: "staat", af: false },
  items: [],
  totaal: 0,
  gekozen: new Set(),
  gekozenGrootte: {},
  actief: null,
  weergave: "lijst",
  heeftResultaten: false
};
var vst = { paden: [], bezig: false };
var vrijBezig = new Set();
var taal = "nl";

// Page-internal bookkeeping that is not part of the state above.
var intern = {
  scherm: "start",
  scanKeuze: null,        // the choice the running or last scan was started with
  scanVraag: null,
  scanTitel: "scan_bezig",
  referentie: null,       // first deep report past 5 per mille: {tijd, promille}
  klok: null,             // 1000 ms timer of the elapsed time
  laatsteVoortgang: null,
  zachtGepland: null,     // pending soft reload
  zoekTimer: null,
  laadNr: 0,
  pagina: null,           // last answer of `resultaten`
  boom: null,             // last answer of `mappen`
  detailItem: null,
  herstel: null,          // the restore modal's state while it is open or running
  toastTimer: null,
  toastLezen: false,      // the toast shown must be read before another replaces it
  toastRij: [],           // toasts waiting for it: [text, ms, must be read]
  hertekenen: {},         // slot -> draws a part of the page from the texts of the current language
  blobs: [],              // blob addresses of previews, newest last
  duimen: new Map(),      // id -> {soort, url} of grid thumbnails
  duimRij: [],
  duimWerkers: 0,
  duimStart: false,
  duimPauze: 0,           // workers waiting until the details pane has its preview
  detailVragen: 0         // preview requests of the details pane still unanswered
};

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

// ---------------------------------------------------------------- small helpers

function $(id) { return document.getElementById(id); }

// Builds an element. Strings among the children become text nodes, never markup.
function el(tag, eig) {
  var e = document.createElement(tag);
  if (eig) {
    Object.keys(eig).forEach(function (k) {
      var v = eig[k];
      if (v == null || v === false) return;
      if (k === "class") e.className = v;
      else if (k === "text") e.textContent = v;
      else if (k === "on") Object.keys(v).forEach(function (n) { e.addEventListener(n, v[n]); });
      else if (k === "style") e.setAttribute("style", v);
      else if (k in e && k !== "list") e[k] = v;
      else e.setAttribute(k, v === true ? "" : v);
    });
  }
  for (var i = 2; i < arguments.length; i++) {
    var kind = arguments[i];
    if (kind == null || kind === false) continue;
    e.append(typeof kind === "string" ? document.createTextNode(kind) : kind);
  }
  return e;
}

function toon(e, zichtbaar) { e.classList.toggle("verborgen", !zichtbaar); }

// Embedding, override and isolate controls inside a name could turn the rest of the line around
// ("gpj.exe" shown as "exe.jpg"); they are shown as a replacement mark instead.
function schoon(s) { return String(s == null ? "" : s).replace(/[\u202A-\u202E\u2066-\u2069]/g, "\uFFFD"); }
// A name inside a composed sentence: isolated so it cannot reorder the words around it.
function iso(s) { return "\u2068" + schoon(s) + "\u2069"; }
// A name on its own: a direction-isolated element holding plain text.
function naamEl(s, klasse) { return el("bdi", { class: klasse || null, dir: "auto", text: schoon(s) }); }

function foutTekst(e) {
  if (e == null) return "";
  if (typeof e === "string") return e;
  if (typeof e.message === "string") return e.message;
  return String(e);
}

function roep(naam, args) {
  try {
    return Promise.resolve(window.norvi.invoke(naam, args || {}));
  } catch (e) {
    return Promise.reject(e);
  }
}

function luister(naam, fn) {
  try {
    window.norvi.listen(naam, function (ev) { fn(ev ? ev.payload : undefined); });
  } catch (e) { /* a shell without this event */ }
}

function openDialoog(opties) {
  try {
    return Promise.resolve(window.norvi.dialoog.open(opties)).then(function (r) {
      if (r == null) return [];
      return (Array.isArray(r) ? r : [r]).filter(function (p) { return typeof p === "string" && p !== ""; });
    });
  } catch (e) {
    return Promise.reject(e);
  }
}

// A new toast replaces the old one, except one that must be read (what a scan searched): the next
// toast then waits until its time is over.
function toast(tekst, ms, lezen) {
  if (intern.toastLezen) {
    if (!lezen) intern.toastRij = intern.toastRij.filter(function (w) { return w[2]; });
    intern.toastRij.push([tekst, ms, !!lezen]);
    return;
  }
  toonToast(tekst, ms, lezen);
}

function toonToast(tekst, ms, lezen) {
  var t_ = $("toast");
  t_.textContent = tekst;
  toon(t_, true);
  plaatsToast();
  intern.toastLezen = !!lezen;
  clearTimeout(intern.toastTimer);
  intern.toastTimer = setTimeout(function () {
    intern.toastLezen = false;
    var volgende = intern.toastRij.shift();
    if (volgende) toonToast(volgende[0], volgende[1], volgende[2]);
    else toon(t_, false);
  }, ms || 3500);
}

// On the results screen the toast stands above the bar with the restore and wipe buttons.
function plaatsToast() {
  var t_ = $("toast");
  var balk = intern.scherm === "resultaten" ? document.querySelector("#scherm-resultaten .onderbalk") : null;
  t_.style.bottom = balk ? Math.max(20, window.innerHeight - balk.getBoundingClientRect().top + 12) + "px" : "";
}

function melding(soort, titel, tekst) {
  return el("div", { class: "melding " + (soort || "") },
    titel ? el("b", { text: titel }) : null, tekst ? el("div", { text: tekst }) : null);
}

// ---------------------------------------------------------------- display formats

function grootte(b) {
  b = Number(b) || 0;
  if (b <= 0) return "0 B";
  var eenheden = ["B", "KB", "MB", "GB", "TB"];
  var i = 0;
  while (b >= 1024 && i < eenheden.length - 1) { b /= 1024; i++; }
  var s = i === 0 ? String(Math.round(b)) : (b < 10 ? b.toFixed(1) : String(Math.round(b)));
  if (taal === "nl") s = s.replace(".", ",");
  return links(s + " " + eenheden[i]);
}

// In a right-to-left page a value such as "14 MB" or a date would have its parts swapped; it is
// kept left-to-right as one isolated piece.
function links(s) { return taal === "ar" ? "\u2066" + s + "\u2069" : s; }

// Building a locale formatter is costly; a list of hundreds of rows shares one per language.
var opmaak = { taal: null };
function opmakers() {
  if (opmaak.taal !== taal) {
    var plaats = taal === "nl" ? "nl-BE" : "en-GB";
    opmaak = {
      taal: taal,
      datumTijd: new Intl.DateTimeFormat(plaats, { dateStyle: "short", timeStyle: "short" }),
      datum: new Intl.DateTimeFormat(plaats, { dateStyle: "short" }),
      tijd: new Intl.DateTimeFormat(plaats, { timeStyle: "short" }),
      // Digits grouped as the page's language groups them, in the Latin digits of the sizes.
      getal: new Intl.NumberFormat(taal === "nl" ? "nl-BE" : taal + "-u-nu-latn")
    };
  }
  return opmaak;
}

function datum(sec) {
  if (!sec) return "–";
  return links(opmakers().datumTijd.format(new Date(sec * 1000)));
}

function duur(sec) {
  sec = Math.max(0, Math.round(Number(sec) || 0));
  var u = Math.floor(sec / 3600), m = Math.floor((sec % 3600) / 60), s = sec % 60;
  var twee = function (n) { return (n < 10 ? "0" : "") + n; };
  return u > 0 ? u + ":" + twee(m) + ":" + twee(s) : m + ":" + twee(s);
}

function telling(n) { return opmakers().getal.format(Number(n) || 0); }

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

// ---------------------------------------------------------------- source cards

function soortWoord(soort) {
  return soort === "usb" ? "schijf_usb" : soort === "sd" ? "schijf_sd" : soort === "netwerk" ? "schijf_net" : "schijf_lokaal";
}

function kaartNaam(d) { return (d.label || t(soortWoord(d.soort))) + " (" + d.letter + ":)"; }

function kaartIcoon(soort) {
  return soort === "netwerk" ? "🌐" : soort === "usb" ? "🔌" : soort === "sd" ? "💾" : "💽";
}

function tekenKaarten() {
  var vak = $("schijven");
  if (!vak) return;
  vak.replaceChildren();
  st.schijven.forEach(function (d) { vak.append(schijfKaart(d)); });
  vak.append(vasteKaart("prullenbak", "🗑", t("prullenbak"), t("prullenbak_sub"), kiesPrullenbak));
  vak.append(vasteKaart("map", "📁", t("netmap"), t("netmap_sub"), kiesMap));
  vak.append(vasteKaart("toestel", "🖥", t("toestel"), t("toestel_sub"), openToestellen));
  vak.append(vasteKaart("kopie", "💿", t("kopie"), t("kopie_sub"), kiesKopie));
}

function isGekozen(sleutel) { return st.keuze && st.keuze.kaart === sleutel; }

function schijfKaart(d) {
  var totaal = Number(d.totaal) || 0, vrij = Number(d.vrij) || 0;
  var pct = totaal > 0 ? Math.round((totaal - vrij) / totaal * 100) : 0;
  var badges = el("div", { class: "badges" });
  if (d.systeem) badges.append(el("span", { class: "badge systeem", text: "WINDOWS" }));
  if (d.soort && d.soort !== "?") badges.append(el("span", { class: "badge soort-" + d.soort, text: String(d.soort).toUpperCase() }));
  var sleutel = "schijf:" + d.letter;
  return el("button", {
    class: "kaart" + (isGekozen(sleutel) ? " gekozen" : ""), "data-kaart": sleutel,
    on: { click: function () { kiesSchijf(d); } }
  },
    el("div", { class: "kaart-kop" }, el("span", { class: "kaart-icoon", text: kaartIcoon(d.soort) }),
      el("div", { class: "kaart-naam", text: schoon(kaartNaam(d)) })),
    // The badges share the line of the file system, so the name keeps the card's width.
    el("div", { class: "kaart-sub" }, el("span", { class: "zacht klein" }, naamEl(d.bestandssysteem || "?"), " · " + grootte(totaal)), badges),
    el("div", { class: "gebruik" }, el("div", { class: "gebruik-vul", style: "width:" + pct + "%" })),
    el("div", { class: "zacht klein", text: t("vrij_van", { v: grootte(vrij), t: grootte(totaal) }) }));
}

function vasteKaart(sleutel, icoon, naam, sub, actie) {
  var extra = sleutel === st.keuze?.kaart && (sleutel === "kopie" || sleutel === "toestel" || sleutel === "map")
    ? el("div", { class: "klein kaart-keuze" }, naamEl(st.keuze.naam)) : null;
  return el("button", { class: "kaart vast" + (isGekozen(sleutel) ? " gekozen" : ""), "data-kaart": sleutel, on: { click: actie } },
    el("div", { class: "kaart-kop" }, el("span", { class: "kaart-icoon", text: icoon }), el("div", { class: "kaart-naam", text: naam })),
    el("div", { class: "zacht klein", text: sub }), extra);
}

function kiesSchijf(d) {
  if (d.soort === "netwerk") {
    kies({ kaart: "schijf:" + d.letter, soort: "map", pad: d.letter + ":\\", naam: kaartNaam(d) });
    return;
  }
  kies({
    kaart: "schijf:" + d.letter, soort: "schijf", letter: d.letter, fs: d.bestandssysteem,
    ssd: d.soort === "ssd", sys: !!d.systeem, naam: kaartNaam(d)
  });
}

function kiesPrullenbak() { kies({ kaart: "prullenbak", soort: "prullenbak", naam: t("prullenbak") }); }

function kiesMap() {
  openDialoog({ titel: t("netmap_titel"), mappen: true, meerdere: false }).then(function (paden) {
    if (paden.length) kies({ kaart: "map", soort: "map", pad: paden[0], naam: paden[0] });
  }, function (e) { toast(foutTekst(e)); });
}

function kiesKopie() {
  openDialoog({
    titel: t("kopie"), meerdere: false, mappen: false,
    filters: [{ naam: "Schijfkopie", extensies: ["img", "dd", "raw", "bin", "vhd", "iso", "001"] }, { naam: "*", extensies: ["*"] }]
  }).then(function (paden) { if (paden.length) openKopie(paden[0]); }, function (e) { toast(foutTekst(e)); });
}

function laatsteDeel(pad) {
  var delen = String(pad).split(/[\\/]/).filter(function (s) { return s !== ""; });
  return delen.length ? delen[delen.length - 1] : String(pad);
}

function openKopie(pad) {
  return roep("partities_kopie", { pad: pad }).then(function (a) {
    var delen = (a && Array.isArray(a.partities)) ? a.partities : [];
    var eerste = delen.find(function (p) { return p.bestandssysteem !== "?"; }) || delen[0];
    kies({
      kaart: "kopie", soort: "kopie", pad: pad, naam: laatsteDeel(pad), delen: delen,
      begin: eerste && eerste.begin != null ? eerste.begin : 0,
      lengte: eerste && eerste.lengte != null ? eerste.lengte : a.lengte,
      fs: eerste ? eerste.bestandssysteem : "?"
    });
  }, function (e) { toast(foutTekst(e)); });
}

// ---------------------------------------------------------------- disk modal

function openToestellen() {
  var v = openModal("toestellen");
  v.append(el("h2", { text: t("toestel") }), el("p", { class: "zacht klein", text: t("toestel_uitleg") }));
  if (!(st.info && st.info.beheerder)) {
    v.append(melding("waarschuwing", t("m_admin_t"), t("toestel_admin")),
      knoppen(el("button", { class: "knop", text: t("h_annuleer"), on: { click: sluitModal } }),
        el("button", { class: "knop hoofd", text: t("m_admin_knop"), on: { click: function () { herstart(null); } } })));
    return;
  }
  var lijst = el("div", { class: "toestellen", id: "toestel-lijst" }, el("div", { class: "zacht", text: t("vb_laden") }));
  v.append(lijst, knoppen(el("button", { class: "knop", text: t("h_annuleer"), on: { click: sluitModal } })));
  roep("toestellen").then(function (toestellen) {
    lijst.replaceChildren();
    if (!Array.isArray(toestellen) || toestellen.length === 0) { lijst.append(el("div", { class: "zacht", text: t("toestel_geen") })); return; }
    toestellen.forEach(function (ts) {
      // A disk without a model name is named "Schijf " and its number by the backend: the page's own
      // words for it say the same.
      var zonderModel = ts.naam === "Schijf " + ts.nr;
      lijst.append(el("button", { class: "keuzeknop", "data-nr": ts.nr, on: { click: function () { kiesToestel(ts, lijst); } } },
        el("div", {}, t("schijf_nr", { n: ts.nr }) + (zonderModel ? "" : " · "), zonderModel ? null : naamEl(ts.naam)),
        el("div", { class: "zacht klein" }, grootte(ts.grootte), ts.letters ? " · " : "", ts.letters ? naamEl(ts.letters) : null)));
    });
  }, function (e) {
    lijst.replaceChildren(melding("fout", null, foutTekst(e)));
  });
}

function kiesToestel(ts, lijst) {
  var schijfNaam = t("schijf_nr", { n: ts.nr });
  roep("partities_toestel", { nr: ts.nr }).then(function (a) { return a; }, function (e) { toast(foutTekst(e)); return { partities: [] }; })
    .then(function (a) {
      var delen = (a && Array.isArray(a.partities)) ? a.partities : [];
      lijst.replaceChildren();
      delen.forEach(function (p) {
        lijst.append(el("button", {
          class: "keuzeknop", "data-deel": p.nr,
          on: { click: function () {
            sluitModal();
            kies({ kaart: "toestel", soort: "toestel", nr: ts.nr, begin: p.begin, lengte: p.lengte, fs: p.bestandssysteem,
              naam: schijfNaam + " · " + t("partitie", { n: p.nr }) });
          } }
        }, el("div", {}, t("partitie", { n: p.nr }) + " · ", naamEl(p.bestandssysteem)),
          el("div", { class: "zacht klein" }, grootte(p.lengte) + " · ", naamEl(p.soort))));
      });
      lijst.append(el("button", {
        class: "keuzeknop", "data-deel": "heel",
        on: { click: function () {
          sluitModal();
          kies({ kaart: "toestel", soort: "toestel", nr: ts.nr, begin: null, lengte: null, fs: "?", naam: schijfNaam + " · " + t("toestel_heel") });
        } }
      }, el("div", { text: t("toestel_heel") }), el("div", { class: "zacht klein", text: t("toestel_heel_sub", { g: grootte(ts.grootte) }) })));
    });
}

// ---------------------------------------------------------------- choosing a source and the options

function kies(keuze) {
  st.keuze = keuze;
  tekenKaarten();
  tekenOpties();
}

function tekenOpties() {
  var k = st.keuze;
  var isMap = !!k && k.soort === "map", isPb = !!k && k.soort === "prullenbak";
  var ntfs = !!k && k.fs === "NTFS" && !isMap && !isPb;
  $("knop-start").disabled = !k;
  toon($("kies-eerst"), !k);
  $("gekozen").textContent = k ? t("gekozen", { x: iso(k.naam) }) : "";
  var snel = $("opt-snel"), diep = $("opt-diep");
  snel.classList.toggle("aan", isPb || ntfs);
  snel.classList.toggle("uit", isMap);
  diep.classList.toggle("aan", st.diep && !isMap && !isPb);
  diep.classList.toggle("uit", isMap || isPb);
  $("opt-vrij").checked = st.vrij;
  toon($("rij-vrij"), ntfs);
  toon($("rij-versies"), !!k && k.soort === "schijf");
  toon($("rij-bestaand"), ntfs);
  tekenMeldingen();
}

function tekenMeldingen() {
  var vak = $("meldingen");
  vak.replaceChildren();
  var k = st.keuze;
  if (!k) return;
  var beheerder = !!(st.info && st.info.beheerder);
  if (k.soort === "map") vak.append(melding("info", t("m_map_t"), t("m_map")));
  if ((k.soort === "schijf" || k.soort === "toestel") && !beheerder) {
    var m = melding("waarschuwing", t("m_admin_t"), t("m_admin"));
    m.append(el("button", { class: "knop klein", id: "knop-admin", text: t("m_admin_knop"), on: { click: function () { herstart(k.letter || null); } } }));
    vak.append(m);
  }
  if (k.ssd) vak.append(melding("ssd", t("m_ssd_t"), t("m_ssd")));
  if (k.sys) vak.append(melding("info", t("m_sys_t"), t("m_sys")));
  if (k.fs != null && k.fs !== "NTFS" && k.soort !== "prullenbak" && k.soort !== "map") {
    vak.append(melding("info", null, t("m_fs", { fs: k.fs })));
  }
  if (k.soort === "kopie" && k.delen && k.delen.length > 1) {
    var keuzeLijst = el("select", { id: "deel-keuze" });
    k.delen.forEach(function (p, i) {
      var optie = el("option", { value: String(i), text: t("partitie", { n: p.nr }) + " · " + schoon(p.bestandssysteem) + " · " + grootte(p.lengte) });
      if (p.begin === k.begin && p.lengte === k.lengte) optie.selected = true;
      keuzeLijst.append(optie);
    });
    keuzeLijst.addEventListener("change", function () {
      var p = k.delen[Number(keuzeLijst.value)];
      if (!p) return;
      k.begin = p.begin; k.lengte = p.lengte; k.fs = p.bestandssysteem;
      tekenOpties();
    });
    var mk = melding("info", t("m_kopie_t"), t("m_kopie"));
    mk.append(keuzeLijst);
    vak.append(mk);
  }
}

function opDiepKlik(ev) {
  var k = st.keuze;
  if (k && (k.soort === "map" || k.soort === "prullenbak")) return;
  if ($("rij-vrij").contains(ev.target)) return;
  st.diep = !st.diep;
  tekenOpties();
}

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

// ---------------------------------------------------------------- results

function filterVoorVraag(extra) { return Object.assign({}, st.filter, extra || {}); }

function laadResultaten(zacht) {
  if (!st.heeftResultaten) { tekenLijst(); return Promise.resolve(); }
  var nr = ++intern.laadNr;
  var aantal = zacht ? Math.max(st.items.length, 200) : 200;
  return roep("resultaten", { filter: filterVoorVraag({ van: 0, aantal: aantal }) }).then(function (p) {
    if (nr !== intern.laadNr) return;
    intern.pagina = p;
    st.items = Array.isArray(p.items) ? p.items : [];
    st.totaal = Number(p.totaal) || 0;
    tekenFilters(p);
    tekenLijst(!zacht);
    if (!zacht) {
      return roep("mappen").then(function (m) {
        if (nr !== intern.laadNr && intern.boom) return;
        intern.boom = Array.isArray(m) ? m : [];
        tekenBoom(intern.boom);
      }, function (e) { toast(foutTekst(e)); });
    }
  }, function (e) { if (nr === intern.laadNr) toast(foutTekst(e)); });
}

function laadMeer() {
  var nr = intern.laadNr;
  var knop = $("knop-meer");
  knop.disabled = true;
  roep("resultaten", { filter: filterVoorVraag({ van: st.items.length, aantal: 300 }) }).then(function (p) {
    if (nr !== intern.laadNr) return;
    var nieuw = Array.isArray(p.items) ? p.items : [];
    st.totaal = Number(p.totaal) || 0;
    intern.pagina = p;
    var lijst = $("lijst"), raster = $("raster");
    nieuw.forEach(function (it) {
      st.items.push(it);
      if (st.weergave === "lijst") lijst.append(rijEl(it));
      else raster.append(tegelEl(it));
    });
    tekenMeerKnop();
    $("res-info").textContent = t("res_info", { n: telling(p.totaal), g: grootte(p.grootte) });
  }, function (e) { toast(foutTekst(e)); }).then(function () { knop.disabled = false; });
}

// A changed filter: paging starts again; the selection stays.
function opnieuwLaden() { laadResultaten(false); }

function tekenFilters(p) {
  var tel = p.tellingen || {};
  var soorten = $("soorten");
  soorten.replaceChildren();
  SOORTEN.forEach(function (s) {
    if (!(s === "alle" || s === st.filter.soort || heeft(tel, s))) return;
    var n = heeft(tel, s) ? tel[s][0] : 0;
    soorten.append(el("button", {
      class: "soortknop cat-" + s + (st.filter.soort === s ? " actief" : ""), "data-soort": s,
      on: { click: function () { st.filter.soort = s; opnieuwLaden(); } }
    }, el("span", { class: "teken", text: SOORT_TEKEN[s] }), el("span", { class: "soortnaam", text: t("s_" + s), title: t("s_" + s) }),
      el("span", { class: "aantal", text: telling(n) })));
  });
  var staten = $("staten");
  staten.replaceChildren();
  var perStaat = p.staten || {};
  ALLE_STATEN.forEach(function (s) {
    var vak = el("input", { type: "checkbox", "data-staat": s });
    vak.checked = st.filter.staten.indexOf(s) >= 0;
    vak.addEventListener("change", function () {
      st.filter.staten = ALLE_STATEN.filter(function (x) {
        return x === s ? vak.checked : st.filter.staten.indexOf(x) >= 0;
      });
      opnieuwLaden();
    });
    staten.append(el("label", { class: "rij staatrij" }, vak, el("span", { class: "bol st-" + s }),
      el("span", { class: "soortnaam", text: t("st_" + s), title: t("st_" + s) }), el("span", { class: "aantal", text: telling(heeft(perStaat, s) ? perStaat[s] : 0) })));
  });
  $("herkomst").value = st.filter.herkomst;
  $("res-info").textContent = t("res_info", { n: telling(p.totaal), g: grootte(p.grootte) });
}

function herkomstNaam(h) {
  var sleutel = { prullenbak: "prullenbak", snel: "snel_titel", diep: "diep_titel", versie: "h_versie", bestaand: "h_bestaand" }[h];
  return sleutel ? t(sleutel) : schoon(h);
}

function tekenHerkomstKeuze() {
  var keuze = $("herkomst");
  keuze.replaceChildren();
  HERKOMSTEN.forEach(function (h) {
    keuze.append(el("option", { value: h, text: h === "alle" ? t("s_alle") : herkomstNaam(h) }));
  });
  keuze.value = st.filter.herkomst;
}

function tekenBoom(lijst) {
  var boom = $("mappenboom");
  boom.replaceChildren();
  boom.append(el("button", {
    class: "boomknop" + (st.filter.map === "" ? " actief" : ""), "data-map": "", style: "padding-inline-start:6px",
    on: { click: function () { st.filter.map = ""; opnieuwLaden(); } }
  }, el("span", { class: "boomnaam", text: t("alles") })));
  lijst.forEach(function (paar) {
    var pad = String(paar[0]);
    var diepte = pad.split("\\").length - 2;
    if (diepte > 5) return;
    diepte = Math.max(0, diepte);
    boom.append(el("button", {
      class: "boomknop" + (st.filter.map === pad ? " actief" : ""), "data-map": pad, title: schoon(pad),
      style: "padding-inline-start:" + (6 + 12 * diepte) + "px",
      on: { click: function () { st.filter.map = pad; opnieuwLaden(); } }
    }, naamEl(pad.slice(pad.lastIndexOf("\\") + 1), "boomnaam"), el("span", { class: "aantal", text: telling(paar[1]) })));
  });
}

function toonStaat(it) { return ALTIJD_GOED.indexOf(it.herkomst) >= 0 ? "goed" : it.staat; }

function staatTekst(it) {
  var s = toonStaat(it);
  return s === "deels" ? t("st_deels") + " (" + it.intact + "%)" : t("st_" + s);
}

function extBadge(it) {
  var ext = String(it.ext || "").slice(0, 4).toUpperCase();
  return el("span", { class: "tag cat-" + (SOORTEN.indexOf(it.soort) > 0 ? it.soort : "overig"), text: ext || "?" });
}

function kiesVak(it) {
  var vak = el("input", { type: "checkbox", class: "kies", "data-id": it.id });
  vak.checked = st.gekozen.has(it.id);
  vak.addEventListener("click", function (ev) { ev.stopPropagation(); });
  vak.addEventListener("change", function () { zetGekozen(it, vak.checked); });
  return vak;
}

function rijEl(it) {
  var s = toonStaat(it);
  return el("div", {
    class: "rij-item" + (st.actief === it.id ? " actief" : ""), "data-id": it.id,
    on: { click: function () { toonDetails(it); } }
  },
    el("label", { class: "k-kies", on: { click: function (ev) { ev.stopPropagation(); } } }, kiesVak(it)),
    el("div", { class: "k-naam" }, extBadge(it), el("bdi", { class: "naam", dir: "auto", text: schoon(it.naam), title: schoon(it.naam) })),
    // A long folder is cut at its start, so the folders nearest the file stay in view; the path is
    // one left-to-right isolate in the text itself (an element there makes WebKit draw the ellipsis
    // over the text).
    el("div", { class: "k-map zacht", title: schoon(it.map), text: "\u2066" + schoon(it.map) + "\u2069" }),
    el("div", { class: "k-grootte", text: grootte(it.grootte), title: telling(it.grootte) + " B" }),
    datumCel(it.gewijzigd),
    el("div", { class: "k-staat", title: staatTekst(it) }, el("span", { class: "bol st-" + s }), el("span", { text: staatTekst(it) })));
}

// The list's narrow date column shows the short date above the short time.
function datumCel(sec) {
  var cel = el("div", { class: "k-datum zacht", title: datum(sec) });
  if (!sec) { cel.textContent = "–"; return cel; }
  var d = new Date(sec * 1000), o = opmakers();
  cel.append(el("span", { text: links(o.datum.format(d)) }), el("span", { text: links(o.tijd.format(d)) }));
  return cel;
}

function duimbaar(it) {
  if (it.staat === "overschreven" && ALTIJD_GOED.indexOf(it.herkomst) < 0) return false;
  var ext = String(it.ext || "").toLowerCase(), g = Number(it.grootte) || 0;
  if (BEELD_EXT.indexOf(ext) >= 0) return g < 150000000;
  if (VIDEO_EXT.indexOf(ext) >= 0) return g < 60000000;
  return false;
}

function tegelEl(it) {
  var duim = el("div", { class: "duim" }, extBadge(it));
  var tegel = el("div", {
    class: "tegel" + (st.actief === it.id ? " actief" : ""), "data-id": it.id,
    on: { click: function () { toonDetails(it); } }
  }, duim,
    el("label", { class: "tegel-kies", on: { click: function (ev) { ev.stopPropagation(); } } }, kiesVak(it)),
    el("div", { class: "tegel-naam", title: schoon(it.naam) }, naamEl(it.naam)),
    el("div", { class: "zacht klein" }, el("span", { class: "bol st-" + toonStaat(it) }), " " + grootte(it.grootte)));
  if (duimbaar(it)) vraagDuim(it, duim);
  return tegel;
}

function tekenLijst(naarBoven) {
  var lijst = $("lijst"), raster = $("raster"), leeg = $("leeg");
  lijst.replaceChildren();
  raster.replaceChildren();
  intern.duimRij = [];
  toon(lijst, st.weergave === "lijst");
  toon(raster, st.weergave === "raster");
  toon($("kop"), st.weergave === "lijst");
  tekenKop();
  if (!st.heeftResultaten) {
    leeg.textContent = t("leeg_geen_scan");
    toon(leeg, true);
    toon($("knop-meer"), false);
    $("res-info").textContent = "";
    ruimDuimenOp();
    return;
  }
  var stuk = document.createDocumentFragment();
  st.items.forEach(function (it) { stuk.append(st.weergave === "lijst" ? rijEl(it) : tegelEl(it)); });
  (st.weergave === "lijst" ? lijst : raster).append(stuk);
  leeg.textContent = t("leeg_filter");
  toon(leeg, st.items.length === 0);
  tekenMeerKnop();
  ruimDuimenOp();
  $("alles-kiezen").checked = st.totaal > 0 && heeft(st.gekozenGrootte, "_alles");
  if (naarBoven) $("lijstrol").scrollTop = 0;
}

function tekenMeerKnop() { toon($("knop-meer"), st.heeftResultaten && st.items.length < st.totaal); }

function tekenKop() {
  zetKolomMaten();
  document.querySelectorAll("#kop [data-kolom]").forEach(function (b) {
    var aan = b.dataset.kolom === st.filter.sorteer;
    b.classList.toggle("gesorteerd", aan);
    b.querySelector(".pijl").textContent = aan ? (st.filter.af ? " ▼" : " ▲") : "";
  });
}

// No column of the list is narrower than its heading with a sort arrow, nor, for size, date and
// state, than their widest value in this language (a state may take two lines). Measured once per
// language in a hidden heading and row that carry the list's own styles.
function zetKolomMaten() {
  var kop = $("kop");
  if (intern.kolomTaal === taal || !kop.offsetWidth) return;
  var proefKop = el("div", { class: "kop kolomproef", "aria-hidden": "true" });
  var proefRij = el("div", { class: "rij-item kolomproef", "aria-hidden": "true" });
  kop.after(proefKop, proefRij);
  var breedte = function (ouder, cel) { ouder.append(cel); return cel.getBoundingClientRect().width; };
  var nodig = {};
  kop.querySelectorAll("[data-kolom]").forEach(function (b) {
    var klasse = b.classList[0];
    nodig[klasse] = breedte(proefKop, el("button", { class: klasse }, el("span", { text: b.firstElementChild.textContent }), el("span", { text: " ▼" })));
  });
  var meer = function (klasse, w) { nodig[klasse] = Math.max(nodig[klasse], w); };
  [1, 2, 3, 4].forEach(function (macht) {
    meer("k-grootte", breedte(proefRij, el("div", { class: "k-grootte", text: grootte(1023.6 * Math.pow(1024, macht)) })));
  });
  meer("k-datum", breedte(proefRij, datumCel(Date.UTC(2028, 11, 28, 23, 58) / 1000)));
  var staatCel = function (regel) { return breedte(proefRij, el("div", { class: "k-staat" }, el("span", { class: "bol" }), el("span", { text: regel }))); };
  ALLE_STATEN.forEach(function (s) {
    var woorden = (s === "deels" ? t("st_deels") + " (100%)" : t("st_" + s)).split(" ");
    var best = Infinity;
    for (var i = 1; i <= woorden.length; i++) {
      best = Math.min(best, Math.max(staatCel(woorden.slice(0, i).join(" ")), i < woorden.length ? staatCel(woorden.slice(i).join(" ")) : 0));
    }
    meer("k-staat", best);
  });
  proefKop.remove();
  proefRij.remove();
  var vak = $("scherm-resultaten");
  Object.keys(nodig).forEach(function (klasse) { vak.style.setProperty("--min-" + klasse.slice(2), Math.ceil(nodig[klasse]) + "px"); });
  intern.kolomTaal = taal;
}

function opKolom(kolom) {
  if (st.filter.sorteer === kolom) st.filter.af = !st.filter.af;
  else { st.filter.sorteer = kolom; st.filter.af = kolom === "grootte" || kolom === "gewijzigd"; }
  tekenKop();
  laadResultaten(true);
}

function zetWeergave(w) {
  st.weergave = w;
  $("knop-lijst").classList.toggle("aan", w === "lijst");
  $("knop-raster").classList.toggle("aan", w === "raster");
  tekenLijst();
}

// Grid thumbnails: two workers take the waiting tiles one by one.
function vraagDuim(it, vak) {
  var bekend = intern.duimen.get(it.id);
  if (bekend) { zetDuim(vak, bekend); return; }
  intern.duimRij.push({ it: it, vak: vak });
  // The workers start once the tiles being drawn are in the page.
  if (!intern.duimStart) { intern.duimStart = true; Promise.resolve().then(startDuimWerkers); }
}

function startDuimWerkers() {
  intern.duimStart = false;
  while (intern.duimWerkers < 2 && intern.duimRij.length) { intern.duimWerkers++; duimWerker(); }
}

// The backend stops a preview that newer ones overtook; the details pane's preview, which the user
// asked for, must not be one of them, so no thumbnail is asked while it is on its way.
function duimWerker() {
  if (intern.detailVragen > 0) { intern.duimPauze++; return; }
  var volgende = intern.duimRij.shift();
  if (!volgende) { intern.duimWerkers--; return; }
  if (!volgende.vak.isConnected) { duimWerker(); return; }
  var id = volgende.it.id;
  var bekend = intern.duimen.get(id);
  if (bekend) { zetDuim(volgende.vak, bekend); duimWerker(); return; }
  roep("voorbeeld", { id: id }).then(function (a) {
    var duim = null;
    if (a && a.soort === "beeld" && a.data) duim = { soort: "beeld", url: "data:" + beeldMime(a.mime) + ";base64," + a.data };
    else if (a && a.soort === "video" && a.data) duim = { soort: "video", url: URL.createObjectURL(blobVan(a.data, a.mime)) };
    if (!duim) return;
    if (!st.items.some(function (x) { return x.id === id; })) { if (duim.soort === "video") URL.revokeObjectURL(duim.url); return; }
    intern.duimen.set(id, duim);
    if (volgende.vak.isConnected) zetDuim(volgende.vak, duim);
  }, function (e) {
    // An overtaken tile that is still shown waits for its turn again; any other error leaves the badge.
    if (foutTekst(e) === VOORBEELD_VERVANGEN && volgende.vak.isConnected) intern.duimRij.push(volgende);
  }).then(duimWerker);
}

function hervatDuimen() {
  var n = intern.duimPauze;
  intern.duimPauze = 0;
  for (var i = 0; i < n; i++) duimWerker();
}

function zetDuim(vak, duim) {
  if (duim.soort === "beeld") {
    vak.replaceChildren(el("img", { src: duim.url, alt: "", draggable: false }));
  } else {
    var v = el("video", { muted: true, preload: "metadata", src: duim.url });
    v.muted = true;
    v.addEventListener("loadedmetadata", function () { try { v.currentTime = 0.5; } catch (e) { /* too short */ } });
    vak.replaceChildren(v);
  }
}

// Thumbnails of tiles that left the list are dropped, so a long session does not grow without bound.
function ruimDuimenOp() {
  var ids = new Set(st.items.map(function (x) { return x.id; }));
  intern.duimen.forEach(function (d, id) {
    if (ids.has(id)) return;
    if (d.soort === "video") URL.revokeObjectURL(d.url);
    intern.duimen.delete(id);
  });
}

// ---------------------------------------------------------------- selection

function gekozenGrootte() {
  if (heeft(st.gekozenGrootte, "_alles")) return st.gekozenGrootte._alles;
  var som = 0;
  Object.keys(st.gekozenGrootte).forEach(function (k) { som += Number(st.gekozenGrootte[k]) || 0; });
  return som;
}

function zetGekozen(it, aan) {
  var alles = heeft(st.gekozenGrootte, "_alles");
  if (aan && !st.gekozen.has(it.id)) {
    st.gekozen.add(it.id);
    if (alles) st.gekozenGrootte._alles += Number(it.grootte) || 0;
    else st.gekozenGrootte[it.id] = Number(it.grootte) || 0;
  } else if (!aan && st.gekozen.has(it.id)) {
    st.gekozen.delete(it.id);
    if (alles) st.gekozenGrootte._alles = Math.max(0, st.gekozenGrootte._alles - (Number(it.grootte) || 0));
    else delete st.gekozenGrootte[it.id];
  }
  tekenSelectie();
}

function kiesAlles(aan) {
  if (!aan) {
    st.gekozen = new Set();
    st.gekozenGrootte = {};
    zetVakjes();
    tekenSelectie();
    return;
  }
  roep("alle_ids", { filter: filterVoorVraag() }).then(function (ids) {
    return roep("resultaten", { filter: filterVoorVraag({ van: 0, aantal: 0 }) }).then(function (p) {
      st.gekozen = new Set(Array.isArray(ids) ? ids : []);
      st.gekozenGrootte = { _alles: Number(p.grootte) || 0 };
      zetVakjes();
      tekenSelectie();
    });
  }, function (e) { $("alles-kiezen").checked = false; toast(foutTekst(e)); });
}

function zetVakjes() {
  document.querySelectorAll("input.kies").forEach(function (v) { v.checked = st.gekozen.has(Number(v.dataset.id)); });
}

function tekenSelectie() {
  var n = st.gekozen.size;
  $("sel-tekst").textContent = n ? t("sel", { n: telling(n), g: grootte(gekozenGrootte()) }) : t("sel_geen");
  $("knop-herstel").disabled = n === 0;
  $("knop-wis").disabled = n === 0 || st.bezig;
  if (n === 0) $("alles-kiezen").checked = false;
}

// ---------------------------------------------------------------- details pane

function toonDetailsLeeg() {
  intern.detailItem = null;
  $("details").replaceChildren(el("div", { class: "zacht leeg-details", text: t("kies_bestand") }));
}

function staatUitleg(it) {
  if (ALTIJD_GOED.indexOf(it.herkomst) >= 0) return t("d_" + it.herkomst);
  if (it.staat === "onbekend" && it.herkomst === "snel") return t("d_onbekend_snel");
  return t("d_" + it.staat, { p: it.intact });
}

function bewaarBlob(url) {
  intern.blobs.push(url);
  while (intern.blobs.length > 80) URL.revokeObjectURL(intern.blobs.shift());
}

function blobVan(b64, type) {
  var bin = atob(b64 || "");
  var bytes = new Uint8Array(bin.length);
  for (var i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  return new Blob([bytes], { type: type });
}

function beeldMime(m) { return /^image\/[a-z0-9.+-]+$/i.test(String(m || "")) ? m : "application/octet-stream"; }
function mediaMime(m, soort) {
  var re = soort === "video" ? /^video\/[a-z0-9.+-]+$/i : /^audio\/[a-z0-9.+-]+$/i;
  return re.test(String(m || "")) ? m : "application/octet-stream";
}

function toonDetails(it) {
  st.actief = it.id;
  intern.detailItem = it;
  document.querySelectorAll(".rij-item.actief, .tegel.actief").forEach(function (r) { r.classList.remove("actief"); });
  document.querySelectorAll('[data-id="' + Number(it.id) + '"].rij-item, [data-id="' + Number(it.id) + '"].tegel')
    .forEach(function (r) { r.classList.add("actief"); });
  var vak = el("div", { class: "voorbeeld", id: "voorbeeld" }, el("div", { class: "zacht", text: t("vb_laden") }));
  var kop = el("div", { class: "klein kop-regel", id: "d-kop" });
  var waarden = el("dl", { class: "waarden selecteerbaar" });
  var rij = function (sleutel, inhoud) { waarden.append(el("dt", { text: t(sleutel) }), el("dd", {}, inhoud)); };
  rij("d_map", naamEl(it.map || "\\"));
  // one left-to-right piece, so a right-to-left page does not swap its parts
  rij("d_grootte", el("bdi", { dir: "ltr", text: grootte(it.grootte) + " (" + telling(it.grootte) + " B)" }));
  rij("d_datum", datum(it.gewijzigd));
  rij("d_herkomst", herkomstNaam(it.herkomst));
  if (it.opm) rij("d_info", naamEl(it.opm));
  var s = toonStaat(it);
  $("details").replaceChildren(
    vak,
    el("div", { class: "d-naam selecteerbaar" }, naamEl(it.naam)),
    el("div", { class: "d-staat" }, el("span", { class: "bol st-" + s }), el("span", { text: staatUitleg(it) })),
    kop,
    waarden,
    el("button", { class: "knop hoofd", id: "knop-herstel-dit", text: t("herstel_dit"),
      on: { click: function () { openHerstel([it.id], Number(it.grootte) || 0); } } }));
  vraagDetailVoorbeeld(it, vak, kop);
}

function vraagDetailVoorbeeld(it, vak, kop) {
  var id = it.id;
  var geldig = function () { return st.actief === id && vak.isConnected; };
  intern.detailVragen++;
  roep("voorbeeld", { id: id }).then(function (a) {
    if (geldig()) tekenVoorbeeld(vak, kop, a || {}, it);
  }, function (e) {
    if (!geldig()) return;
    // Overtaken all the same (the user clicked on quickly): the item still shown is asked again.
    if (foutTekst(e) === VOORBEELD_VERVANGEN) { vraagDetailVoorbeeld(it, vak, kop); return; }
    vak.replaceChildren(el("div", { class: "zacht", text: foutTekst(e) }));
  }).then(function () {
    intern.detailVragen--;
    if (intern.detailVragen === 0) hervatDuimen();
  });
}

function tekenVoorbeeld(vak, kop, a, it) {
  var inhoud;
  var url;
  switch (a.soort) {
    case "beeld":
      inhoud = el("img", { src: "data:" + beeldMime(a.mime) + ";base64," + (a.data || ""), alt: "", draggable: false });
      break;
    case "pdf":
      // A PDF from a disk is shown from a blob of the fixed type in a frame that may run nothing.
      url = URL.createObjectURL(blobVan(a.data, "application/pdf"));
      bewaarBlob(url);
      inhoud = el("iframe", { sandbox: "", src: url, title: schoon(it.naam) });
      inhoud.setAttribute("sandbox", "");
      break;
    case "video":
    case "audio":
      url = URL.createObjectURL(blobVan(a.data, mediaMime(a.mime, a.soort)));
      bewaarBlob(url);
      inhoud = el(a.soort, { controls: true, src: url, preload: "metadata" });
      break;
    case "tekst":
      inhoud = el("pre", { class: "tekstvoorbeeld selecteerbaar", dir: "auto", text: Array.from(String(a.tekst || "")).slice(0, 4000).join("") });
      break;
    case "hex":
      inhoud = hexVak(String(a.hex || ""));
      break;
    case "nul":
      inhoud = melding("waarschuwing", null, t("vb_nul"));
      break;
    default:
      inhoud = el("div", { class: "zacht", text: a.fout === "map" ? t("vb_map") : a.fout === "te_groot" ? t("vb_te_groot") : a.fout ? String(a.fout) : t("vb_geen") });
  }
  vak.replaceChildren(inhoud);
  if (a.soort === "hex") pasHexIn(inhoud);
  if (a.kop_klopt === true) { kop.textContent = t("d_kop_ok"); kop.className = "klein kop-regel ok"; }
  else if (a.kop_klopt === false && a.soort !== "nul") {
    kop.textContent = t("d_kop_nok", { e: schoon(String(it.ext || "").toUpperCase()) });
    kop.className = "klein kop-regel nok";
  }
}

// A dump line (offset, 16 bytes, their characters) is far wider than the details pane, so each
// line is shown as two: the offset with the characters, and under it the 16 bytes.
function hexVak(hex) {
  var pre = el("pre", { class: "hex selecteerbaar", dir: "ltr" });
  hex.split("\n").forEach(function (r) {
    if (r === "") return;
    var m = /^([0-9A-F]+)  ((?:[0-9A-F]{2} | {3}){16}) (.*)$/.exec(r);
    if (!m) { pre.append(r + "\n"); return; }
    pre.append(el("span", { class: "hex-plek", text: m[1] + "  " + m[3] + "\n" }), m[2].replace(/ +$/, "") + "\n");
  });
  return pre;
}

// The type of the dump steps down as far as the 16 bytes of a line need to fit the pane.
function pasHexIn(pre) {
  var maat = parseFloat(getComputedStyle(pre).fontSize);
  for (var i = 0; i < 40 && pre.clientWidth > 0 && pre.scrollWidth > pre.clientWidth && maat > 7; i++) {
    maat -= 0.25;
    pre.style.fontSize = maat + "px";
  }
}

// ---------------------------------------------------------------- modal

function openModal(soort) {
  var v = $("venster");
  v.replaceChildren();
  v.dataset.soort = soort;
  toon($("waas"), true);
  return v;
}

function sluitModal() {
  toon($("waas"), false);
  $("venster").replaceChildren();
  $("venster").dataset.soort = "";
  if (intern.herstel && !intern.herstel.bezig) intern.herstel = null;
}

function modalOpen(soort) { return !$("waas").classList.contains("verborgen") && $("venster").dataset.soort === soort; }

function knoppen() {
  var rij = el("div", { class: "knoppen" });
  for (var i = 0; i < arguments.length; i++) if (arguments[i]) rij.append(arguments[i]);
  return rij;
}

function passenKeuze(naam) {
  var vak = el("div", { class: "passen" });
  [1, 3, 7].forEach(function (n) {
    var r = el("input", { type: "radio", name: naam, value: String(n) });
    r.checked = n === 1;
    // Named by key, so a change of language redraws the fixed groups of the destroy tab too.
    vak.append(el("label", { class: "pas" }, r, el("span", {}, el("b", { "data-t": "p" + n, text: t("p" + n) }),
      el("span", { class: "zacht klein", "data-t": "p" + n + "_u", text: t("p" + n + "_u") }))));
  });
  return vak;
}

function gekozenPassen(naam) {
  var r = document.querySelector('input[name="' + naam + '"]:checked');
  return r ? Number(r.value) : 1;
}

// ---------------------------------------------------------------- restore

function openHerstel(ids, som) {
  if (!ids.length) return;
  if (intern.herstel && intern.herstel.bezig) { toonHerstelModal(); return; }
  var doel = "";
  try { doel = localStorage.getItem("nv_doel") || ""; } catch (e) { doel = ""; }
  intern.herstel = { ids: ids.slice(), grootte: som, doel: doel, melding: null, controle: 0, bezig: false, klaar: null, stand: null };
  toonHerstelModal();
  if (doel) controleerDoel();
}

function toonHerstelModal() {
  var h = intern.herstel;
  if (!h) return;
  var v = openModal("herstel");
  if (h.klaar) { tekenHerstelKlaar(v, h.klaar); return; }
  if (h.bezig) { tekenHerstelBezig(v); return; }
  var veld = el("input", { type: "text", id: "h-doel", readOnly: true, value: h.doel, dir: "auto" });
  var structuur = el("input", { type: "checkbox", id: "h-structuur" });
  structuur.checked = true;
  var start = el("button", { class: "knop hoofd", id: "h-start", text: t("h_start"), on: { click: startHerstel } });
  v.append(el("h2", { text: t("h_titel") }),
    el("p", { text: t("h_uitleg", { n: telling(h.ids.length), g: grootte(h.grootte) }) }),
    el("div", { class: "doelrij" }, veld, el("button", { class: "knop", id: "h-kies", text: t("h_kies"), on: { click: kiesDoel } })),
    el("label", { class: "rij" }, structuur, el("span", { text: t("h_structuur") })),
    el("div", { id: "h-melding", class: "meldingen" }),
    knoppen(el("button", { class: "knop", text: t("h_annuleer"), on: { click: sluitModal } }), start));
  tekenHerstelMelding();
}

function tekenHerstelMelding() {
  var h = intern.herstel;
  var vak = $("h-melding"), start = $("h-start");
  if (!h || !vak) return;
  vak.replaceChildren();
  if (h.melding) vak.append(melding("waarschuwing", null, h.melding));
  // Start waits for a target folder, a finished check and no objection.
  start.disabled = !h.doel || !!h.melding || h.controle > 0;
}

function kiesDoel() {
  var h = intern.herstel;
  openDialoog({ titel: t("h_kies_titel"), mappen: true, meerdere: false, map: h.doel || null }).then(function (paden) {
    if (!paden.length || intern.herstel !== h) return;
    h.doel = paden[0];
    try { localStorage.setItem("nv_doel", h.doel); } catch (e) { /* storage may be unavailable */ }
    var veld = $("h-doel");
    if (veld) veld.value = h.doel;
    controleerDoel();
  }, function (e) { toast(foutTekst(e)); });
}

function controleerDoel() {
  var h = intern.herstel;
  var nr = (h.controleNr || 0) + 1;
  h.controleNr = nr;
  h.controle = 1;
  h.melding = null;
  tekenHerstelMelding();
  roep("controleer_doel", { doel: h.doel }).then(function (c) {
    if (h.controleNr !== nr) return;
    h.controle = 0;
    if (c && c.zelfde) h.melding = t("h_zelfde");
    else if (c && Number(c.vrij) > 0 && Number(c.vrij) < h.grootte) h.melding = t("h_ruimte", { v: grootte(c.vrij) });
    tekenHerstelMelding();
  }, function (e) {
    if (h.controleNr !== nr) return;
    h.controle = 0;
    h.melding = foutTekst(e);
    tekenHerstelMelding();
  });
}

function startHerstel() {
  var h = intern.herstel;
  if (!h || !h.doel) return;
  var structuur = $("h-structuur").checked;
  $("h-start").disabled = true;
  roep("herstel", { ids: h.ids, doel: h.doel, structuur: structuur }).then(function () {
    h.bezig = true;
    h.stand = null;
    toonHerstelModal();
  }, function (e) {
    var tekst = foutTekst(e);
    h.melding = tekst === "zelfde" ? t("h_zelfde") : tekst;
    tekenHerstelMelding();
  });
}

function tekenHerstelBezig(v) {
  v.append(el("h2", { text: t("h_bezig") }),
    el("div", { class: "balk" }, el("div", { class: "balk-vul", id: "h-balk" })),
    el("div", { class: "klein pad-regel", id: "h-naam" }),
    el("div", { class: "zacht klein", id: "h-tellers" }),
    knoppen(el("button", { class: "knop", id: "h-stop", text: t("stoppen"), title: t("stoppen_uitleg"), on: { click: stopTaak } })));
  if (intern.herstel.stand) tekenHerstelStand(intern.herstel.stand);
}

function tekenHerstelStand(s) {
  var balk = $("h-balk");
  if (!balk) return;
  var pct = s.totaal_bytes > 0 ? s.bytes / s.totaal_bytes * 100 : (s.totaal > 0 ? s.nr / s.totaal * 100 : 0);
  balk.style.width = Math.min(100, pct) + "%";
  $("h-naam").replaceChildren(naamEl(s.naam));
  $("h-tellers").textContent = telling(s.nr) + " / " + telling(s.totaal) + " · " + grootte(s.bytes) + " / " + grootte(s.totaal_bytes);
}

function opHerstel(s) {
  if (!s || !intern.herstel) return;
  intern.herstel.stand = s;
  if (modalOpen("herstel")) tekenHerstelStand(s);
}

function opHerstelKlaar(r) {
  r = r || {};
  if (!intern.herstel) intern.herstel = { ids: [], grootte: 0, doel: r.doel };
  intern.herstel.bezig = false;
  intern.herstel.klaar = r;
  toonHerstelModal();
}

function tekenHerstelKlaar(v, r) {
  var fouten = Array.isArray(r.fouten) ? r.fouten : [];
  v.append(el("h2", { text: t("h_klaar") }));
  if (r.nul > 0) v.append(melding("ssd", null, t("h_nul", { n: telling(r.nul) })));
  if (fouten.length) {
    var lijst = el("ul", { class: "foutlijst" });
    fouten.slice(0, 6).forEach(function (f) { lijst.append(el("li", {}, naamEl(f.naam), ": " + schoon(f.fout))); });
    var m = melding("fout", t("h_fouten", { n: telling(fouten.length) }), null);
    m.append(lijst);
    v.append(m);
  }
  v.append(el("p", { id: "h-klaar-tekst", text: t("h_klaar_tekst", { ok: telling(r.ok), n: telling(r.totaal), d: iso(r.doel) }) }));
  v.append(knoppen(
    el("button", { class: "knop", text: t("h_sluit"), on: { click: function () { intern.herstel = null; sluitModal(); } } }),
    el("button", { class: "knop hoofd", id: "h-open", text: t("h_open"), on: { click: function () {
      roep("open_map", { pad: r.doel }).catch(function (e) { toast(foutTekst(e)); });
    } } })));
}

// ---------------------------------------------------------------- wipe of chosen results

function verslagEl(r) {
  r = r || {};
  var vak = el("div", { class: "verslag-inhoud" });
  vak.append(el("p", { text: t("w_verslag", { n: telling(r.gewist), g: grootte(r.bytes), c: telling(r.gecontroleerd) }) }));
  if (r.bezet_overgeslagen > 0) vak.append(el("p", { class: "zacht", text: t("w_bezet", { n: telling(r.bezet_overgeslagen) }) }));
  var niet = Array.isArray(r.overgeslagen) ? r.overgeslagen : [];
  if (niet.length) {
    var lijst = el("ul", { class: "foutlijst" });
    niet.slice(0, 50).forEach(function (p) { lijst.append(el("li", {}, naamEl(p[0]), ": " + schoon(p[1]))); });
    vak.append(el("p", { class: "fout-tekst", text: t("w_niet", { n: telling(niet.length) }) }), lijst);
  }
  return vak;
}

function openWis() {
  if (!st.gekozen.size || st.bezig) return;
  var ids = Array.from(st.gekozen);
  var k = intern.scanKeuze || {};
  var v = openModal("wis");
  var zeker = el("input", { type: "checkbox", id: "w-zeker" });
  var start = el("button", { class: "knop gevaar", id: "w-start", text: t("w_start"), disabled: true });
  zeker.addEventListener("change", function () { start.disabled = !zeker.checked; });
  var vak = el("div", { id: "w-melding", class: "meldingen" });
  v.append(el("h2", { text: t("w_titel") }), el("p", { text: t("w_uitleg", { n: telling(ids.length) }) }));
  if (k.ssd) v.append(melding("ssd", t("m_ssd_t"), t("w_ssd")));
  v.append(passenKeuze("w-passen"), el("label", { class: "rij" }, zeker, el("span", { text: t("v_zeker") })), vak,
    knoppen(el("button", { class: "knop", text: t("h_annuleer"), on: { click: sluitModal } }), start));
  start.addEventListener("click", function () {
    var passen = gekozenPassen("w-passen");
    start.disabled = true;
    vak.replaceChildren(el("div", { class: "zacht", text: t("w_bezig") }));
    roep("wis", { ids: ids, passen: passen }).then(function (r) {
      var w = openModal("wis");
      w.append(el("h2", { text: t("w_klaar") }), verslagEl(r),
        knoppen(el("button", { class: "knop", text: t("h_sluit"), on: { click: sluitModal } })));
      st.gekozen = new Set();
      st.gekozenGrootte = {};
      tekenSelectie();
      laadResultaten(false);
    }, function (e) {
      var tekst = foutTekst(e);
      vak.replaceChildren();
      if (tekst === "in_gebruik" && k.soort === "schijf" && k.letter) {
        var m = melding("waarschuwing", t("w_in_gebruik_t"), t("w_in_gebruik", { l: k.letter }));
        m.append(el("button", { class: "knop gevaar klein", id: "w-vrij", text: t("vr_start"), on: { click: function () {
          sluitModal();
          toonScherm("wissen");
          startVrij(k.letter, passen);
        } } }));
        vak.append(m);
      } else {
        vak.append(melding("fout", null, tekst));
        start.disabled = !zeker.checked;
      }
    });
  });
}

// ---------------------------------------------------------------- destroy tab

function voegPadenToe(paden) {
  if (!Array.isArray(paden)) return;
  paden.forEach(function (p) {
    if (typeof p === "string" && p !== "" && vst.paden.indexOf(p) < 0) vst.paden.push(p);
  });
  tekenPaden();
}

function tekenPaden() {
  var lijst = $("v-lijst");
  lijst.replaceChildren();
  vst.paden.forEach(function (p) {
    lijst.append(el("div", { class: "padrij" }, naamEl(p, "pad"),
      el("button", { class: "knop icoon klein weg", title: t("h_annuleer"), text: "✕", "aria-label": "✕",
        on: { click: function () { vst.paden = vst.paden.filter(function (x) { return x !== p; }); tekenPaden(); } } })));
  });
  toon(lijst, vst.paden.length > 0);
  tekenVernietigKnop();
}

function tekenVernietigKnop() {
  $("knop-v-start").disabled = !vst.paden.length || !$("v-zeker").checked || vst.bezig;
}

function kiesTeVernietigen(mappen) {
  openDialoog({ titel: t(mappen ? "v_map_uitleg" : "v_bestanden_uitleg"), meerdere: true, mappen: mappen })
    .then(voegPadenToe, function (e) { toast(foutTekst(e)); });
}

function bevestigVernietig() {
  if (!vst.paden.length || !$("v-zeker").checked || vst.bezig) return;
  var paden = vst.paden.slice();
  var passen = gekozenPassen("v-passen");
  var v = openModal("vernietig");
  var lijst = el("ul", { class: "padlijst-kort" });
  paden.slice(0, 12).forEach(function (p) { lijst.append(el("li", {}, naamEl(p))); });
  if (paden.length > 12) lijst.append(el("li", { text: "…" }));
  v.append(el("h2", { text: t("v_bevestig_t") }), el("p", { text: t("v_bevestig", { n: telling(paden.length) }) }), lijst,
    knoppen(el("button", { class: "knop", text: t("h_annuleer"), on: { click: sluitModal } }),
      el("button", { class: "knop gevaar", id: "v-ja", text: t("v_start"), on: { click: function () {
        sluitModal();
        roep("vernietig", { paden: paden, passen: passen }).then(function () {
          vst.bezig = true;
          tekenInTaal("v-n", function () { $("v-n").textContent = ""; });
          $("v-pad").replaceChildren();
          toon($("v-voortgang"), true);
          toon($("v-verslag"), false);
          tekenVernietigKnop();
        }, function (e) { toast(foutTekst(e)); });
      } } })));
}

function opVernietig(s) {
  if (!s) return;
  $("v-pad").replaceChildren(naamEl(s.pad));
  tekenInTaal("v-n", function () { $("v-n").textContent = t("v_n", { n: telling(s.n) }); });
}

function opVernietigKlaar(r) {
  r = r || {};
  vst.bezig = false;
  var niet = (Array.isArray(r.overgeslagen) ? r.overgeslagen : []).map(function (p) { return String(p[0]); });
  // A path stays on the list when it, or something inside it, could not be destroyed.
  vst.paden = vst.paden.filter(function (p) {
    return niet.some(function (n) { return n === p || n.indexOf(p + "\\") === 0 || n.indexOf(p + "/") === 0; });
  });
  $("v-zeker").checked = false;
  toon($("v-voortgang"), false);
  var verslag = $("v-verslag");
  tekenInTaal("v-verslag", function () { verslag.replaceChildren(el("h3", { text: t("v_klaar") }), verslagEl(r)); });
  toon(verslag, true);
  tekenPaden();
  verslag.scrollIntoView({ block: "nearest" });
}

function opVernietigPaden(paden) {
  voegPadenToe(paden);
  toonScherm("wissen");
}

function opSleepBinnen() { if (intern.scherm === "wissen") $("sleepzone").classList.add("over"); }
function opSleepBuiten() { $("sleepzone").classList.remove("over"); }
function opSleepLos(p) {
  $("sleepzone").classList.remove("over");
  var paden = p && Array.isArray(p.paths) ? p.paths : Array.isArray(p) ? p : [];
  if (intern.scherm !== "wissen") { toast(t("v_sleep_tab")); return; }
  voegPadenToe(paden);
}

// ---------------------------------------------------------------- free-space wipe

function tekenVrijSchijven() {
  var keuze = $("vr-schijf");
  var was = keuze.value;
  keuze.replaceChildren();
  st.schijven.filter(function (d) { return d.soort !== "netwerk"; }).forEach(function (d) {
    keuze.append(el("option", { value: d.letter, text: schoon(kaartNaam(d)) + " · " + t("vrij_kort", { v: grootte(d.vrij) }) }));
  });
  if (was) keuze.value = was;
  if (!keuze.value && keuze.options.length) keuze.selectedIndex = 0;
  $("knop-vr-start").disabled = vrijBezig.size > 0 || !keuze.options.length;
}

function bevestigVrij() {
  var letter = $("vr-schijf").value;
  if (!letter) return;
  if (vrijBezig.has(letter)) { toast(t("vr_al")); return; }
  var passen = gekozenPassen("vr-passen");
  var v = openModal("vrij");
  v.append(el("h2", { text: t("vr_titel") }), el("p", { text: t("vr_bevestig", { l: letter }) }),
    knoppen(el("button", { class: "knop", text: t("h_annuleer"), on: { click: sluitModal } }),
      el("button", { class: "knop gevaar", id: "vr-ja", text: t("vr_start"), on: { click: function () { sluitModal(); startVrij(letter, passen); } } })));
}

function startVrij(letter, passen) {
  if (vrijBezig.has(letter)) { toast(t("vr_al")); return; }
  roep("wis_vrije_ruimte", { letter: letter, passen: passen }).then(function () {
    vrijBezig.add(letter);
    tekenInTaal("vr-melding", function () { $("vr-melding").replaceChildren(melding("info", t("vr_bezig_t", { l: letter }), t("vr_bezig"))); });
    tekenInTaal("vr-tekst", function () { $("vr-tekst").textContent = ""; });
    $("vr-balk").style.width = "0%";
    toon($("vr-voortgang"), true);
    $("knop-vr-start").disabled = true;
    toast(t("vr_bezig_t", { l: letter }));
  }, function (e) { toast(foutTekst(e)); });
}

function opWisVrij(s) {
  if (!s || !s.v) return;
  var v = s.v;
  tekenInTaal("vr-tekst", function () {
    var tekst = t("vr_fase_" + v.fase, { p: v.pas, n: v.passen });
    if (v.totaal > 0) tekst += " · " + grootte(v.bytes) + " / " + grootte(v.totaal);
    $("vr-tekst").textContent = tekst;
  });
  $("vr-balk").style.width = (v.totaal > 0 ? Math.min(100, v.bytes / v.totaal * 100) : 100) + "%";
}

function opWisVrijKlaar(e) {
  e = e || {};
  var letter = String(e.letter || "");
  vrijBezig.delete(letter);
  toon($("vr-voortgang"), false);
  $("knop-vr-start").disabled = vrijBezig.size > 0;
  var r = e.verslag;
  var soort = r && r.gestopt ? "info" : e.ok && r ? "ok" : "fout";
  var tekst = function () {
    if (soort === "info") return t("vr_gestopt");
    if (soort === "ok") {
      return t("vr_klaar", { l: letter }) + " " +
        t("vr_verslag", { g: grootte(r.bytes), n: r.passen, c: t(r.gecontroleerd ? "vr_ctrl_ok" : "vr_ctrl_cache") });
    }
    return t("vr_fout", { l: letter }) + " " + schoon(e.fout || "");
  };
  tekenInTaal("vr-melding", function () { $("vr-melding").replaceChildren(melding(soort, null, tekst())); });
  toast(tekst(), 8000);
}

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
