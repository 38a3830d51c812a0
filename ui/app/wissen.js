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
