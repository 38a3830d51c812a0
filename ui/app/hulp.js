// ---------------------------------------------------------------- small helpers

function $(id) { return document.getElementById(id); }

// Builds an element. Strings among the children become text nodes, never markup.
function el(tag, eig) {
  var e = document.createElement(tag);
  if (eig) {
    Object.keys(eig).forEach(function (k) {
      var v = eig[k];
      if (v == null || v === false) return;
      if (k === "class") e.className = v;
      else if (k === "text") e.textContent = v;
      else if (k === "on") Object.keys(v).forEach(function (n) { e.addEventListener(n, v[n]); });
      else if (k === "style") e.setAttribute("style", v);
      else if (k in e && k !== "list") e[k] = v;
      else e.setAttribute(k, v === true ? "" : v);
    });
  }
  for (var i = 2; i < arguments.length; i++) {
    var kind = arguments[i];
    if (kind == null || kind === false) continue;
    e.append(typeof kind === "string" ? document.createTextNode(kind) : kind);
  }
  return e;
}

function toon(e, zichtbaar) { e.classList.toggle("verborgen", !zichtbaar); }

// Embedding, override and isolate controls inside a name could turn the rest of the line around
// ("gpj.exe" shown as "exe.jpg"); they are shown as a replacement mark instead.
function schoon(s) { return String(s == null ? "" : s).replace(/[\u202A-\u202E\u2066-\u2069]/g, "\uFFFD"); }
// A name inside a composed sentence: isolated so it cannot reorder the words around it.
function iso(s) { return "\u2068" + schoon(s) + "\u2069"; }
// A name on its own: a direction-isolated element holding plain text.
function naamEl(s, klasse) { return el("bdi", { class: klasse || null, dir: "auto", text: schoon(s) }); }

function foutTekst(e) {
  if (e == null) return "";
  if (typeof e === "string") return e;
  if (typeof e.message === "string") return e.message;
  return String(e);
}

function roep(naam, args) {
  try {
    return Promise.resolve(window.norvi.invoke(naam, args || {}));
  } catch (e) {
    return Promise.reject(e);
  }
}

function luister(naam, fn) {
  try {
    window.norvi.listen(naam, function (ev) { fn(ev ? ev.payload : undefined); });
  } catch (e) { /* a shell without this event */ }
}

function openDialoog(opties) {
  try {
    return Promise.resolve(window.norvi.dialoog.open(opties)).then(function (r) {
      if (r == null) return [];
      return (Array.isArray(r) ? r : [r]).filter(function (p) { return typeof p === "string" && p !== ""; });
    });
  } catch (e) {
    return Promise.reject(e);
  }
}

// A new toast replaces the old one, except one that must be read (what a scan searched): the next
// toast then waits until its time is over.
function toast(tekst, ms, lezen) {
  if (intern.toastLezen) {
    if (!lezen) intern.toastRij = intern.toastRij.filter(function (w) { return w[2]; });
    intern.toastRij.push([tekst, ms, !!lezen]);
    return;
  }
  toonToast(tekst, ms, lezen);
}

function toonToast(tekst, ms, lezen) {
  var t_ = $("toast");
  t_.textContent = tekst;
  toon(t_, true);
  plaatsToast();
  intern.toastLezen = !!lezen;
  clearTimeout(intern.toastTimer);
  intern.toastTimer = setTimeout(function () {
    intern.toastLezen = false;
    var volgende = intern.toastRij.shift();
    if (volgende) toonToast(volgende[0], volgende[1], volgende[2]);
    else toon(t_, false);
  }, ms || 3500);
}

// On the results screen the toast stands above the bar with the restore and wipe buttons.
function plaatsToast() {
  var t_ = $("toast");
  var balk = intern.scherm === "resultaten" ? document.querySelector("#scherm-resultaten .onderbalk") : null;
  t_.style.bottom = balk ? Math.max(20, window.innerHeight - balk.getBoundingClientRect().top + 12) + "px" : "";
}

function melding(soort, titel, tekst) {
  return el("div", { class: "melding " + (soort || "") },
    titel ? el("b", { text: titel }) : null, tekst ? el("div", { text: tekst }) : null);
}
