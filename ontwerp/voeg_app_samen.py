#!/usr/bin/env python3
"""Joins the page's behaviour script app.js from its parts in ui/app/.

The page loads one plain script (no modules), so its screens and concerns are written as separate
files that share one global scope. ui/app/volgorde names every part, one a line, in the order they are
joined: a part may only use at load time what the parts before it define. The parts are joined with
one blank line between them. The script refuses a part that the order does not name, a named part
that is missing, and a ui/app.js in the source tree (the page is built from the parts, and a copy
there would silently shadow them).

    python3 ontwerp/voeg_app_samen.py UIT     write the joined script to the file UIT
    python3 ontwerp/voeg_app_samen.py -       write it to standard output
"""
import sys
from pathlib import Path

BOVEN = Path(__file__).resolve().parent.parent
DELEN = BOVEN / "ui" / "app"


def samengevoegd():
    if (BOVEN / "ui" / "app.js").exists():
        sys.exit("ui/app.js hoort niet in de bron: het wordt gebouwd uit ui/app/; zet wijzigingen in de delen daar")
    volgorde = [r.strip() for r in (DELEN / "volgorde").read_text(encoding="utf-8").splitlines() if r.strip()]
    aanwezig = sorted(p.name for p in DELEN.glob("*.js"))
    vergeten = [n for n in aanwezig if n not in volgorde]
    if vergeten:
        sys.exit("ui/app/volgorde noemt " + ", ".join(vergeten) + " niet")
    ontbrekend = [n for n in volgorde if n not in aanwezig]
    if ontbrekend:
        sys.exit("ui/app/volgorde noemt " + ", ".join(ontbrekend) + ", maar dat deel bestaat niet")
    if len(set(volgorde)) != len(volgorde):
        sys.exit("ui/app/volgorde noemt een deel twee keer")
    delen = []
    for naam in volgorde:
        tekst = (DELEN / naam).read_text(encoding="utf-8")
        if not tekst.endswith("\n"):
            sys.exit(f"ui/app/{naam} eindigt niet op een regeleinde")
        delen.append(tekst)
    return "\n".join(delen)


def main():
    if len(sys.argv) != 2:
        sys.exit("gebruik: voeg_app_samen.py UIT|-")
    inhoud = samengevoegd()
    if sys.argv[1] == "-":
        sys.stdout.write(inhoud)
        return
    doel = Path(sys.argv[1])
    # Written only when it changed, so that the build does not re-embed the page for nothing.
    if not doel.exists() or doel.read_text(encoding="utf-8") != inhoud:
        doel.parent.mkdir(parents=True, exist_ok=True)
        doel.write_text(inhoud, encoding="utf-8")


if __name__ == "__main__":
    main()
