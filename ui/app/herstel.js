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
