// ---------------------------------------------------------------- modal

function openModal(soort) {
  var v = $("venster");
  v.replaceChildren();
  v.dataset.soort = soort;
  toon($("waas"), true);
  return v;
}

function sluitModal() {
  toon($("waas"), false);
  $("venster").replaceChildren();
  $("venster").dataset.soort = "";
  if (intern.herstel && !intern.herstel.bezig) intern.herstel = null;
}

function modalOpen(soort) { return !$("waas").classList.contains("verborgen") && $("venster").dataset.soort === soort; }

function knoppen() {
  var rij = el("div", { class: "knoppen" });
  for (var i = 0; i < arguments.length; i++) if (arguments[i]) rij.append(arguments[i]);
  return rij;
}

function passenKeuze(naam) {
  var vak = el("div", { class: "passen" });
  [1, 3, 7].forEach(function (n) {
    var r = el("input", { type: "radio", name: naam, value: String(n) });
    r.checked = n === 1;
    // Named by key, so a change of language redraws the fixed groups of the destroy tab too.
    vak.append(el("label", { class: "pas" }, r, el("span", {}, el("b", { "data-t": "p" + n, text: t("p" + n) }),
      el("span", { class: "zacht klein", "data-t": "p" + n + "_u", text: t("p" + n + "_u") }))));
  });
  return vak;
}

function gekozenPassen(naam) {
  var r = document.querySelector('input[name="' + naam + '"]:checked');
  return r ? Number(r.value) : 1;
}
