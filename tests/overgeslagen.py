#!/usr/bin/env python3
"""Counts the skipped tests of a ctest JUnit report and says why each was skipped.

Prints one line per skipped test ("  naam: reden") and, last, the count. The reason is the text
GoogleTest prints after "Skipped", or the "overgeslagen: ..." line of a script test.
"""
import sys
import xml.etree.ElementTree as ET


def reden(uitvoer: str) -> str:
    regels = [r.strip() for r in uitvoer.splitlines()]
    for i, regel in enumerate(regels):
        if regel.endswith(": Skipped") and i + 1 < len(regels) and regels[i + 1]:
            return regels[i + 1]
        if regel.startswith("overgeslagen:"):
            return regel[len("overgeslagen:"):].strip()
    return "geen reden gemeld"


def main() -> int:
    aantal = 0
    for pad in sys.argv[1:]:
        for geval in ET.parse(pad).getroot().iter("testcase"):
            if geval.find("skipped") is None:
                continue
            aantal += 1
            print(f"  {geval.get('name')}: {reden(geval.findtext('system-out') or '')}")
    print(aantal)
    return 0


if __name__ == "__main__":
    sys.exit(main())
