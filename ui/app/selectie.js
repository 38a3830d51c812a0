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
