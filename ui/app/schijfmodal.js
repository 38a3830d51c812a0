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
