#!/usr/bin/env python3
"""Drives norvi_salv's real window through WebKitWebDriver (the W3C protocol over the loopback
address, standard library only) as a user would: choose an image copy, scan it, see its deleted
files, search, open one in the details pane and restore it; then a second start of the program
hands a folder to destroy to the running window, which destroys it once confirmed. What the
backend sends is checked in
the bridge's log (NORVI_PAGINA_LOG=1): start_scan answered, "voortgang" events before
"scan_klaar", and the results queryable with "resultaten".

The open dialogs are native (GtkFileChooserNative) and cannot be driven: the chosen image goes in
through the page's own handler for a chosen file (openKopie), and the restore folder through the
folder the page remembers (local storage "nv_doel"), exactly as after an earlier choice.
"""
import argparse
import csv
import hashlib
import json
import os
import subprocess
import sys
import time
import urllib.error
import urllib.request

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"  # the W3C key of an element reference
GEKOZEN_NAAM = "brief.txt"  # deleted, clusters intact, a letter pattern: a text preview


def fout(tekst):
    print("FOUT: " + tekst, flush=True)
    sys.exit(1)


class Stuurder:
    def __init__(self, poort):
        self.basis = "http://127.0.0.1:%d" % poort
        self.sessie = None

    def vraag(self, methode, pad, inhoud=None, streng=True):
        data = None if inhoud is None else json.dumps(inhoud).encode()
        verzoek = urllib.request.Request(self.basis + pad, data=data, method=methode,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(verzoek, timeout=60) as antwoord:
                return json.loads(antwoord.read() or b"{}").get("value")
        except urllib.error.HTTPError as e:
            if not streng:
                return None
            fout("%s %s: %s" % (methode, pad, e.read().decode(errors="replace")[:600]))

    def start(self, programma):
        tot = time.time() + 20
        while True:  # the driver needs a moment to listen
            try:
                urllib.request.urlopen(self.basis + "/status", timeout=2).read()
                break
            except OSError:
                if time.time() > tot:
                    fout("WebKitWebDriver luistert niet")
                time.sleep(0.2)
        opties = {"binary": programma, "args": []}
        waarde = self.vraag("POST", "/session", {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": opties}}})
        self.sessie = waarde["sessionId"]

    def s(self, pad, methode="GET", inhoud=None):
        return self.vraag(methode, "/session/%s%s" % (self.sessie, pad), inhoud)

    def js(self, script, *args):
        return self.s("/execute/sync", "POST", {"script": script, "args": list(args)})

    def js_async(self, script, *args):
        return self.s("/execute/async", "POST", {"script": script, "args": list(args)})

    def element(self, css, using="css selector"):
        waarde = self.s("/element", "POST", {"using": using, "value": css})
        if not isinstance(waarde, dict) or ELEMENT not in waarde:
            fout("element %s: %r" % (css, waarde))
        return waarde[ELEMENT]

    def klik(self, css, using="css selector"):
        self.s("/element/%s/click" % self.element(css, using), "POST", {})

    def typ(self, css, tekst):
        self.s("/element/%s/value" % self.element(css), "POST", {"text": tekst})

    def stop(self):
        if self.sessie:
            self.vraag("DELETE", "/session/" + self.sessie, streng=False)
            self.sessie = None


def wacht(wat, controle, seconden=30):
    tot = time.time() + seconden
    while True:
        waarde = controle()
        if waarde:
            return waarde
        if time.time() > tot:
            fout("wachten duurde te lang: " + wat)
        time.sleep(0.1)


def log_regels(pad):
    with open(pad, encoding="utf-8", errors="replace") as f:
        return [r.rstrip("\n") for r in f]


def gebeurtenissen(pad, naam):
    """(line number, payload) of every event with this name in the bridge's log."""
    kop = "norvi: gebeurtenis %s " % naam
    return [(i, json.loads(r[len(kop):])) for i, r in enumerate(log_regels(pad)) if r.startswith(kop)]


def lees_manifest(beeld):
    with open(beeld + ".manifest", encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))


def sha256(pad):
    with open(pad, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def argumenten():
    """What venster_e2e.sh gives every script of steps."""
    a = argparse.ArgumentParser()
    a.add_argument("--poort", type=int, required=True)
    a.add_argument("--programma", required=True)
    a.add_argument("--beeld", required=True)
    a.add_argument("--doel", required=True)
    a.add_argument("--logboek", required=True)
    a.add_argument("--plaatje")
    return a.parse_args()


def geen_consolefouten(logboek):
    fouten = [r for r in log_regels(logboek) if r.startswith("CONSOLE") and "ERROR" in r]
    if fouten:
        fout("fouten in de console van de pagina: %r" % fouten[:5])


def schermafdruk(pad, kleuren=None):
    """The whole screen as the X server has it, cut to the window's own rectangle; with a number of
    colours the picture is reduced to them, which keeps it small."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^NorviSalv"],
                         capture_output=True, text=True).stdout.split()
    if not ids:
        fout("geen zichtbaar venster voor de schermafdruk")
    info = subprocess.run(["xwininfo", "-id", ids[0]], capture_output=True, text=True).stdout
    maat = {k.strip(): v.strip() for k, _, v in (r.partition(":") for r in info.splitlines()) if v}
    vak = "%sx%s+%s+%s" % (maat["Width"], maat["Height"], maat["Absolute upper-left X"], maat["Absolute upper-left Y"])
    subprocess.run(["import", "-window", "root", "-crop", vak, "+repage", pad], check=True)
    if kleuren:
        subprocess.run(["convert", pad, "-depth", "8", "-dither", "None", "-colors", str(kleuren), "-strip", "PNG8:" + pad], check=True)
    print("schermafdruk: " + pad, flush=True)


def hoofd():
    args = argumenten()
    beeld = os.path.abspath(args.beeld)
    manifest = lees_manifest(beeld)
    # Deleted files a record still describes: the quick scan must list each of them.
    gewist = {(r["map"], r["naam"]) for r in manifest if r["gewist"] == "1" and r["staat"] != "-"}
    gekozen = next(r for r in manifest if r["naam"] == GEKOZEN_NAAM and r["gewist"] == "1")

    d = Stuurder(args.poort)
    d.start(args.programma)
    try:
        # The start screen, with the start information from the backend.
        wacht("de startinformatie in de pagina", lambda: d.js("return typeof st === 'object' && !!st.info;"))
        if d.js("return document.title;") == "":
            fout("de pagina heeft geen titel")

        # The image copy as the open dialog would give it; the page asks for its partitions.
        d.js("openKopie(arguments[0]);", beeld)
        keuze = wacht("de gekozen kopie", lambda: d.js(
            "return st.keuze && st.keuze.soort === 'kopie' && !$('knop-start').disabled ? st.keuze : null;"))
        if keuze["fs"] != "NTFS":
            fout("kopie niet als NTFS herkend: %r" % keuze)
        # Only the quick scan: a click on the deep-scan option turns it off.
        if d.js("return $('opt-diep').classList.contains('aan');"):
            d.klik("#opt-diep")
        if d.js("return st.diep;"):
            fout("de diepe scan bleef aan")

        d.klik("#knop-start")
        wacht("het resultatenscherm", lambda: d.js(
            "return !$('scherm-resultaten').classList.contains('verborgen') && $('lijst').querySelectorAll('.rij-item').length > 0;"),
            60)

        # What the backend sent on the way: start_scan answered, progress, then the end of the scan.
        regels = log_regels(args.logboek)
        if not any(r.startswith("norvi: invoke start_scan ok") for r in regels):
            fout("start_scan werd niet beantwoord")
        voortgang = gebeurtenissen(args.logboek, "voortgang")
        klaar = gebeurtenissen(args.logboek, "scan_klaar")
        if len(klaar) != 1:
            fout("verwacht een scan_klaar, kreeg %d" % len(klaar))
        if not voortgang or voortgang[0][0] > klaar[0][0]:
            fout("geen voortgang voor scan_klaar")
        if any(v["fase"] != "snel" for _, v in voortgang if "fase" in v):
            fout("voortgang van een fase die niet gevraagd was: %r" % voortgang)
        einde = klaar[0][1]
        if einde.get("gestopt") or einde.get("fout"):
            fout("scan_klaar meldt een stop of fout: %r" % einde)
        print("voortgang: %d gebeurtenissen, scan_klaar: %s" % (len(voortgang), json.dumps(einde)), flush=True)

        # The results are queryable with "resultaten": all of them, and the page shows the same count.
        pagina = d.js_async("var klaar = arguments[arguments.length - 1];"
                            "window.norvi.invoke('resultaten', {filter: {van: 0, aantal: 100000}})"
                            ".then(klaar, function (e) { klaar({fout: String(e)}); });")
        if "fout" in pagina:
            fout("resultaten: " + pagina["fout"])
        if pagina["totaal"] != einde["aantal"] or len(pagina["items"]) != einde["aantal"]:
            fout("resultaten geeft %d (%d items), scan_klaar zei %d" % (pagina["totaal"], len(pagina["items"]), einde["aantal"]))
        gevonden = {(it["map"], it["naam"]) for it in pagina["items"]}
        ontbreekt = sorted(gewist - gevonden)
        if ontbreekt:
            fout("gewiste bestanden niet in de lijst: %r" % ontbreekt)
        getoond = d.js("return $('lijst').querySelectorAll('.rij-item').length;")
        if getoond != min(einde["aantal"], 200):
            fout("de lijst toont %d rijen van %d" % (getoond, einde["aantal"]))

        keuze_id = [it["id"] for it in pagina["items"] if (it["map"], it["naam"]) == (gekozen["map"], gekozen["naam"])]
        if len(keuze_id) != 1:
            fout("%s staat %d keer in de resultaten" % (GEKOZEN_NAAM, len(keuze_id)))
        item_id = keuze_id[0]

        # The details pane: a text preview of the deleted file.
        d.klik('#lijst .rij-item[data-id="%d"]' % item_id)
        voorbeeld = wacht("het tekstvoorbeeld", lambda: d.js(
            "var p = document.querySelector('#voorbeeld pre.tekstvoorbeeld'); return p ? p.textContent : null;"))
        if not gekozen["naam"] in d.js("return $('details').textContent;"):
            fout("het detailvak noemt het bestand niet")

        if args.plaatje:
            wacht("de melding van het einde verdwijnt", lambda: d.js("return $('toast').classList.contains('verborgen');"), 10)
            schermafdruk(args.plaatje)

        # Search as typed: after the delay only matching rows remain, the chosen file among them.
        d.klik("#zoek")
        d.typ("#zoek", "brief")
        namen = wacht("de zoekresultaten", lambda: (lambda n: n if n and all("brief" in x.lower() for x in n) else None)(
            d.js("return Array.from(document.querySelectorAll('#lijst .rij-item .k-naam')).map(function (e) { return e.textContent; });")))
        if not d.js("return !!document.querySelector('#lijst .rij-item[data-id=\"' + arguments[0] + '\"]');", item_id):
            fout("%s niet bij de zoekresultaten: %r" % (GEKOZEN_NAAM, namen))

        # Restore into the temporary folder, remembered by the page as the last target.
        doel = os.path.abspath(args.doel)
        d.js("localStorage.setItem('nv_doel', arguments[0]);", doel)
        d.klik("#knop-herstel-dit")
        wacht("de hersteldialoog met het doel", lambda: d.js(
            "var v = $('h-doel'), s = $('h-start'); return !!v && v.value === arguments[0] && !!s && !s.disabled;", doel))
        d.klik("#h-start")
        wacht("het herstelverslag", lambda: d.js("return !!$('h-klaar-tekst');"), 30)
        verslag = gebeurtenissen(args.logboek, "herstel_klaar")
        if len(verslag) != 1 or verslag[0][1].get("ok") != 1 or verslag[0][1].get("fouten"):
            fout("herstel_klaar: %r" % verslag)

        hersteld = [os.path.join(w, n) for w, _, ns in os.walk(doel) for n in ns]
        if len(hersteld) != 1 or os.path.basename(hersteld[0]) != gekozen["naam"]:
            fout("in het doel staat niet precies het gekozen bestand: %r" % hersteld)
        if sha256(hersteld[0]) != gekozen["sha256"]:
            fout("het herstelde bestand verschilt van het origineel")
        with open(hersteld[0], encoding="utf-8", errors="replace") as f:
            if not f.read().startswith(voorbeeld):
                fout("het voorbeeld is niet het begin van het bestand")
        print("hersteld: %s (%s)" % (os.path.relpath(hersteld[0], doel), gekozen["sha256"]), flush=True)

        # Destroy from outside, as the file manager's menu does: a second start hands the paths to the
        # running window, which shows them on the destroy screen; confirmed there, they are gone.
        d.klik("//div[@id='venster']//button[not(@id)]", "xpath")  # closes the restore report
        weg = os.path.join(os.path.dirname(doel), "weg")
        os.makedirs(os.path.join(weg, "binnen"))
        for naam, grootte in (("los.txt", 5000), ("binnen/groot.bin", 300000)):
            with open(os.path.join(weg, naam), "wb") as f:
                f.write(os.urandom(grootte))
        tweede = subprocess.run([args.programma, "--vernietig", weg], capture_output=True, text=True, timeout=30)
        if tweede.returncode != 0:
            fout("tweede start: %d %s" % (tweede.returncode, tweede.stderr[-400:]))
        wacht("de paden op het vernietigscherm", lambda: d.js(
            "return !$('scherm-wissen').classList.contains('verborgen') && vst.paden.length === 1 && vst.paden[0] === arguments[0];",
            weg))
        if not d.js("return $('knop-v-start').disabled;"):
            fout("vernietigen kan starten zonder de bevestiging")
        d.klik("#v-zeker")
        d.klik("#knop-v-start")
        d.klik("#v-ja")
        wacht("het vernietigverslag", lambda: d.js("return !$('v-verslag').classList.contains('verborgen');"), 30)
        einde = gebeurtenissen(args.logboek, "vernietig_klaar")
        if len(einde) != 1 or einde[0][1].get("overgeslagen"):
            fout("vernietig_klaar: %r" % einde)
        if os.path.exists(weg):
            fout("de vernietigde map bestaat nog: %r" % [os.path.join(w, n) for w, _, ns in os.walk(weg) for n in ns])
        print("vernietigd: %s" % json.dumps(einde[0][1]), flush=True)

        geen_consolefouten(args.logboek)
    finally:
        d.stop()
    print("venster_e2e: in orde", flush=True)


if __name__ == "__main__":
    hoofd()
