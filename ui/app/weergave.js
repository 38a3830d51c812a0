// ---------------------------------------------------------------- display formats

function grootte(b) {
  b = Number(b) || 0;
  if (b <= 0) return "0 B";
  var eenheden = ["B", "KB", "MB", "GB", "TB"];
  var i = 0;
  while (b >= 1024 && i < eenheden.length - 1) { b /= 1024; i++; }
  var s = i === 0 ? String(Math.round(b)) : (b < 10 ? b.toFixed(1) : String(Math.round(b)));
  if (taal === "nl") s = s.replace(".", ",");
  return links(s + " " + eenheden[i]);
}

// In a right-to-left page a value such as "14 MB" or a date would have its parts swapped; it is
// kept left-to-right as one isolated piece.
function links(s) { return taal === "ar" ? "\u2066" + s + "\u2069" : s; }

// Building a locale formatter is costly; a list of hundreds of rows shares one per language.
var opmaak = { taal: null };
function opmakers() {
  if (opmaak.taal !== taal) {
    var plaats = taal === "nl" ? "nl-BE" : "en-GB";
    opmaak = {
      taal: taal,
      datumTijd: new Intl.DateTimeFormat(plaats, { dateStyle: "short", timeStyle: "short" }),
      datum: new Intl.DateTimeFormat(plaats, { dateStyle: "short" }),
      tijd: new Intl.DateTimeFormat(plaats, { timeStyle: "short" }),
      // Digits grouped as the page's language groups them, in the Latin digits of the sizes.
      getal: new Intl.NumberFormat(taal === "nl" ? "nl-BE" : taal + "-u-nu-latn")
    };
  }
  return opmaak;
}

function datum(sec) {
  if (!sec) return "–";
  return links(opmakers().datumTijd.format(new Date(sec * 1000)));
}

function duur(sec) {
  sec = Math.max(0, Math.round(Number(sec) || 0));
  var u = Math.floor(sec / 3600), m = Math.floor((sec % 3600) / 60), s = sec % 60;
  var twee = function (n) { return (n < 10 ? "0" : "") + n; };
  return u > 0 ? u + ":" + twee(m) + ":" + twee(s) : m + ":" + twee(s);
}

function telling(n) { return opmakers().getal.format(Number(n) || 0); }
