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
