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
