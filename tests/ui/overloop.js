// The overflow rule of the title bar and the results screen, measured in the page itself. One piece
// serves the page tests (chromium) and the real-window test (WebKit through WebDriver): both run
// `norviOverloop()` in the page and get one line per fault, an empty list when all is in order.
//
// The rule: the window buttons and the language menu are whole and inside the window and never
// shrink; no box of the title bar or the visible results screen has content wider than itself,
// nor content cut at its bottom; only the texts listed in MAG_AFKAPPEN may give way, and those cut
// off carry their whole text as a tooltip. Preformatted previews scroll and are left alone.
(function (wortel) {
  "use strict";
  var MAG_AFKAPPEN = [
    ".tab > span", ".sel-tekst", ".soortnaam", ".boomnaam",
    ".rij-item .naam", ".rij-item > .k-map", ".tegel-naam"
  ].join(", ");
  var VAST = ["#v-min", "#v-max", "#v-sluit", "#taalkeuze"];

  function naam(e) {
    if (e.id) return "#" + e.id;
    var klasse = typeof e.className === "string" && e.className.trim() ? "." + e.className.trim().split(/\s+/).join(".") : "";
    var ouder = e.parentElement ? naam(e.parentElement) + " > " : "";
    return ouder + e.tagName.toLowerCase() + klasse;
  }

  function getoond(e) {
    var r = e.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== "hidden";
  }

  function heleTekst(e) { return (e.textContent || "").replace(/[\u2066-\u2069]/g, "").replace(/\s+/g, " ").trim(); }

  function tooltip(e) {
    for (var x = e; x && x !== document.body; x = x.parentElement) if (x.title) return x.title.replace(/[\u2066-\u2069]/g, "");
    return "";
  }

  function breedteVanTekst(tekst, stijl) {
    var c = breedteVanTekst.c || (breedteVanTekst.c = document.createElement("canvas").getContext("2d"));
    c.font = stijl.fontStyle + " " + stijl.fontWeight + " " + stijl.fontSize + " " + stijl.fontFamily;
    return c.measureText(tekst).width;
  }

  function meet() {
    var fouten = [];
    var vb = document.documentElement.clientWidth, vh = document.documentElement.clientHeight;

    VAST.forEach(function (sel) {
      var e = document.querySelector(sel);
      if (!e) { fouten.push(sel + " ontbreekt"); return; }
      var r = e.getBoundingClientRect();
      if (r.left < -0.5 || r.right > vb + 0.5 || r.top < -0.5 || r.bottom > vh + 0.5 || r.width < 1) {
        fouten.push(sel + " valt buiten het venster: " + Math.round(r.left) + ".." + Math.round(r.right) + " van " + vb);
      }
      if (e.classList.contains("vknop") && r.width < 45.5) fouten.push(sel + " is gekrompen tot " + r.width.toFixed(1) + " px");
      if (e.tagName === "SELECT" && e.selectedIndex >= 0) {
        var s = getComputedStyle(e);
        var nodig = breedteVanTekst(e.options[e.selectedIndex].text, s) + parseFloat(s.paddingLeft) + parseFloat(s.paddingRight);
        if (e.clientWidth + 1 < nodig) fouten.push(sel + " toont zijn taal niet heel: " + e.clientWidth + " < " + Math.ceil(nodig) + " px");
      }
    });

    var vakken = ["#titelbalk"];
    var res = document.getElementById("scherm-resultaten");
    if (res && !res.classList.contains("verborgen")) vakken.push("#scherm-resultaten");
    vakken.forEach(function (wortelSel) {
      var w = document.querySelector(wortelSel);
      [w].concat(Array.prototype.slice.call(w.querySelectorAll("*"))).forEach(function (e) {
        if (!getoond(e) || e.closest("pre, svg, select, option") || /^(INPUT|SELECT|TEXTAREA|IMG|VIDEO|AUDIO|IFRAME|OBJECT)$/.test(e.tagName)) return;
        var s = getComputedStyle(e);
        var breed = e.scrollWidth > e.clientWidth + 1;
        // Lists scroll downwards on purpose; a box that hides what does not fit in its height cuts it.
        var hoog = e.scrollHeight > e.clientHeight + 1 && /hidden|clip/.test(s.overflowY) && s.display !== "inline";
        if (!breed && !hoog) return;
        var tekst = heleTekst(e);
        if (e.matches(MAG_AFKAPPEN)) {
          if (tooltip(e).indexOf(tekst) < 0) fouten.push(naam(e) + " is afgekapt zonder de hele tekst als tooltip: \"" + tekst.slice(0, 60) + "\"");
          return;
        }
        if (e.closest(MAG_AFKAPPEN)) return;  // the parts of a text that may give way go with it
        fouten.push(naam(e) + (breed ? " loopt over: " + e.scrollWidth + " > " + e.clientWidth + " px"
          : " kapt af: " + e.scrollHeight + " > " + e.clientHeight + " px") + " (\"" + tekst.slice(0, 60) + "\")");
      });
    });
    return fouten;
  }

  if (typeof module === "object" && module.exports) {
    // From node: the page gets this file's text and runs it in itself.
    var bron = require("fs").readFileSync(__filename, "utf8");
    module.exports = { bron: bron, meetIn: function (page) { return page.evaluate(bron + "\nnorviOverloop();"); } };
  } else {
    wortel.norviOverloop = meet;
  }
})(typeof window !== "undefined" ? window : this);
