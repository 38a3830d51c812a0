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
