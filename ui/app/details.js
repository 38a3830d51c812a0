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
