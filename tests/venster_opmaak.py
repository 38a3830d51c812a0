#!/usr/bin/env python3
"""The layout of norvi_salv's real window, as WebKit draws it with the fonts of the system: a quick
scan of an NTFS image copy shows no notice on its way (only the toast of its end), and then, in
each of the 15 languages at the minimum window size of 1000x680 and at the default 1240x800,
nothing of the title bar and the results screen runs out of its box (the rule of
tests/ui/overloop.js, which the page tests apply in chromium), with a text preview and a hex dump
in the details pane, and in the grid of tiles. With a folder as --plaatje the results screen at
1000x680 in English, Russian, Arabic and Hindi is saved there as resultaten-<language>.png.

Started by venster_e2e.sh --stappen venster_opmaak.py, which gives the same arguments as to
venster_e2e.py.
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from venster_e2e import Stuurder, argumenten, fout, gebeurtenissen, geen_consolefouten, schermafdruk, wacht  # noqa: E402

OVERLOOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ui", "overloop.js")
MATEN = [(1000, 680), (1240, 800)]
TALEN = ["nl", "en", "fr", "de", "es", "it", "pt", "pl", "ru", "ar", "ro", "tr", "ja", "zh", "hi"]
PLAATJES = ["en", "ru", "ar", "hi"]

# Every notice and toast that the page shows from here on, in the order shown.
LET_OP = """
window.__getoond = [];
var bewaar = function (wat) { window.__getoond.push(wat); };
new MutationObserver(function () {
  var t = $('toast');
  if (!t.classList.contains('verborgen')) bewaar('toast: ' + t.textContent);
}).observe($('toast'), {attributes: true, childList: true, characterData: true, subtree: true});
document.querySelectorAll('.meldingen').forEach(function (vak) {
  new MutationObserver(function (wijzigingen) {
    wijzigingen.forEach(function (w) {
      w.addedNodes.forEach(function (n) { if (n.nodeType === 1) bewaar('melding in #' + vak.id + ': ' + n.textContent); });
    });
  }).observe(vak, {childList: true});
});
"""


def zet_maat(d, breed, hoog):
    d.s("/window/rect", "POST", {"width": breed, "height": hoog})
    wacht("een venster van %dx%d" % (breed, hoog), lambda: d.js(
        "return document.documentElement.clientWidth === arguments[0] && document.documentElement.clientHeight === arguments[1];",
        breed, hoog), 10)


def toon_item(d, item_id, soort):
    d.klik('#lijst .rij-item[data-id="%d"]' % item_id)
    wacht("het voorbeeld van %d" % item_id, lambda: d.js(
        "return !!document.querySelector('#voorbeeld > ' + arguments[0]);", "pre.hex" if soort == "hex" else "pre.tekstvoorbeeld"))


def hoofd():
    args = argumenten()
    with open(OVERLOOP, encoding="utf-8") as f:
        overloop = f.read() + "\nreturn norviOverloop();"

    d = Stuurder(args.poort)
    d.start(args.programma)
    try:
        wacht("de startinformatie in de pagina", lambda: d.js("return typeof st === 'object' && !!st.info;"))
        zet_maat(d, *MATEN[1])
        d.js(LET_OP)

        # A quick scan of the image copy, as a user starts it.
        d.js("openKopie(arguments[0]);", os.path.abspath(args.beeld))
        wacht("de gekozen kopie", lambda: d.js("return !!st.keuze && st.keuze.fs === 'NTFS' && !$('knop-start').disabled;"))
        if d.js("return $('opt-diep').classList.contains('aan');"):
            d.klik("#opt-diep")
        d.klik("#knop-start")
        wacht("het resultatenscherm", lambda: d.js(
            "return !$('scherm-resultaten').classList.contains('verborgen') && $('lijst').querySelectorAll('.rij-item').length > 0;"), 60)
        voortgang = [v for _, v in gebeurtenissen(args.logboek, "voortgang")]
        if not any(v.get("tekst") for v in voortgang):
            fout("geen voortgang met een tekst: de scan toetst zo niets: %r" % voortgang)

        # The scan's normal reports show nothing; its end shows one toast.
        klaar = d.js("return t('klaar_melding', {n: 'NNN', s: 'SSS'});")
        einde = re.compile("^toast: " + re.escape(klaar).replace("NNN", ".+").replace("SSS", ".+") + "$")
        getoond = d.js("return window.__getoond;")
        anders = [g for g in getoond if not einde.match(g)]
        if anders or not getoond:
            fout("tijdens een gewone scan getoond: %r (voortgang: %r)" % (getoond, voortgang))
        print("getoond tijdens de scan: %r" % getoond, flush=True)

        # A text preview and a hex dump, both from the real backend.
        items = d.js_async("var klaar = arguments[arguments.length - 1];"
                           "window.norvi.invoke('resultaten', {filter: Object.assign({}, st.filter, {van: 0, aantal: 200})})"
                           ".then(function (p) { return Promise.all(p.items.map(function (it) {"
                           "  return window.norvi.invoke('voorbeeld', {id: it.id}).then(function (v) { return [it.id, v.soort]; },"
                           "    function () { return [it.id, null]; }); })); })"
                           ".then(klaar, function (e) { klaar({fout: String(e)}); });")
        if isinstance(items, dict):
            fout("resultaten: %r" % items)
        getoond_ids = set(d.js("return Array.from(document.querySelectorAll('#lijst .rij-item')).map(function (r) { return Number(r.dataset.id); });"))
        per_soort = {}
        for item_id, soort in items:
            if item_id in getoond_ids:
                per_soort.setdefault(soort, item_id)
        if "hex" not in per_soort or "tekst" not in per_soort:
            fout("geen tekst- en hexvoorbeeld onder de resultaten: %r" % items)

        for taal in TALEN:
            d.js("zetTaal(arguments[0]);", taal)
            for breed, hoog in MATEN:
                zet_maat(d, breed, hoog)
                for soort in ("hex", "tekst"):
                    toon_item(d, per_soort[soort], soort)
                    fouten = d.js(overloop)
                    if soort == "hex" and not d.js("var p = document.querySelector('#voorbeeld > pre.hex'); return p.scrollWidth <= p.clientWidth;"):
                        fouten.append("de regel van de hexdump past niet in het detailvak")
                    if fouten:
                        fout("%s %dx%d, %svoorbeeld:\n  %s" % (taal, breed, hoog, soort, "\n  ".join(fouten)))
                d.klik("#knop-raster")
                fouten = d.js(overloop)
                d.klik("#knop-lijst")
                if fouten:
                    fout("%s %dx%d, raster:\n  %s" % (taal, breed, hoog, "\n  ".join(fouten)))
                if args.plaatje and taal in PLAATJES and (breed, hoog) == MATEN[0]:
                    wacht("geen melding meer", lambda: d.js("return $('toast').classList.contains('verborgen');"), 10)
                    time.sleep(0.3)  # the last frame reaches the X server
                    os.makedirs(args.plaatje, exist_ok=True)
                    schermafdruk(os.path.join(args.plaatje, "resultaten-%s.png" % taal), 64)
            print("%s: past op %s" % (taal, ", ".join("%dx%d" % m for m in MATEN)), flush=True)

        geen_consolefouten(args.logboek)
    finally:
        d.stop()
    print("venster_opmaak: in orde", flush=True)


if __name__ == "__main__":
    hoofd()
