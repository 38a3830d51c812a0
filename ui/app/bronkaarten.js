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
