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
