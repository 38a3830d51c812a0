#!/usr/bin/env python3
"""Builds ui/talen.js from the per-language source files ontwerp/talen/<code>.txt.

Each source file holds one text per line, "key = text", in the key order of the Dutch table in
ui/taal.js. Blank lines and lines starting with "#" are ignored. The script refuses a file that
lacks a key, has a key twice or a key the Dutch table does not know, or whose placeholders differ
from the Dutch text, so a broken translation never reaches the page.

    python3 ontwerp/vertaal_app.py            write ui/talen.js
    python3 ontwerp/vertaal_app.py --controleer   exit 1 when ui/talen.js is not up to date
"""
import json
import re
import sys
from pathlib import Path

TALEN = ["fr", "de", "es", "it", "pt", "pl", "ru", "ar", "ro", "tr", "ja", "zh", "hi"]
BOVEN = Path(__file__).resolve().parent.parent
PLEK = re.compile(r"\{(\w+)\}")


def nederlands():
    """The Dutch keys and texts, read from the nl block of ui/taal.js."""
    bron = (BOVEN / "ui" / "taal.js").read_text(encoding="utf-8")
    blok = bron[bron.index("  nl: {"):bron.index("\n  },\n  en: {")]
    teksten = {}
    for regel in blok.splitlines()[1:]:
        m = re.match(r'\s+(\w+): (".*"),?$', regel)
        if m:
            teksten[m.group(1)] = json.loads(m.group(2))
    return teksten


def lees_taal(code, nl):
    pad = BOVEN / "ontwerp" / "talen" / f"{code}.txt"
    teksten = {}
    for nr, regel in enumerate(pad.read_text(encoding="utf-8").splitlines(), 1):
        if not regel.strip() or regel.startswith("#"):
            continue
        sleutel, teken, tekst = regel.partition(" = ")
        sleutel = sleutel.strip()
        if not teken:
            sys.exit(f"{pad.name}:{nr}: geen 'sleutel = tekst'")
        if sleutel not in nl:
            sys.exit(f"{pad.name}:{nr}: onbekende sleutel {sleutel}")
        if sleutel in teksten:
            sys.exit(f"{pad.name}:{nr}: sleutel {sleutel} staat er twee keer")
        if sorted(PLEK.findall(tekst)) != sorted(PLEK.findall(nl[sleutel])):
            sys.exit(f"{pad.name}:{nr}: andere plaatshouders dan in het Nederlands ({sleutel})")
        teksten[sleutel] = tekst
    ontbreekt = [k for k in nl if k not in teksten]
    if ontbreekt:
        sys.exit(f"{pad.name}: ontbrekende sleutels: {', '.join(ontbreekt)}")
    return {k: teksten[k] for k in nl}


def bouw():
    nl = nederlands()
    delen = ["// generated, do not edit by hand: python3 ontwerp/vertaal_app.py builds it from ontwerp/talen/*.txt",
             "(function () {"]
    for code in TALEN:
        teksten = lees_taal(code, nl)
        regels = ",\n".join(f"    {k}: {json.dumps(v, ensure_ascii=False)}" for k, v in teksten.items())
        delen.append(f"  TEKSTEN.{code} = {{\n{regels}\n  }};")
    delen.append("})();")
    return "\n".join(delen) + "\n"


def main():
    inhoud = bouw()
    doel = BOVEN / "ui" / "talen.js"
    if "--controleer" in sys.argv[1:]:
        if not doel.exists() or doel.read_text(encoding="utf-8") != inhoud:
            sys.exit("ui/talen.js is niet bijgewerkt: draai python3 ontwerp/vertaal_app.py")
        return
    doel.write_text(inhoud, encoding="utf-8")


if __name__ == "__main__":
    main()
