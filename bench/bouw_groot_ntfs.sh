#!/usr/bin/env bash
# Builds, once, the large NTFS volume for the quick-scan benchmark: 120,000 files in 120 folders
# of 1,000 (most held in their records, every tenth 8 KiB in clusters), every seventh file and
# two whole folders deleted. Kept outside the repository, in $NORVI_CACHE (default
# $HOME/.cache/norvisalv), as groot-ntfs.img with groot-ntfs.img.manifest (the format of
# tests/fixtures/bouw_ntfs.sh). Prints the image's path. Not run by CI.
#
#   bench/bouw_groot_ntfs.sh [BOUWMAP]     BOUWMAP holds tests/ntfs_bouwer (default: build)
set -euo pipefail
hier=$(cd "$(dirname "$0")/.." && pwd)
bouwmap=${1:-$hier/build}
bouwer="$bouwmap/tests/ntfs_bouwer"
[ -x "$bouwer" ] || { echo "bouw_groot_ntfs: $bouwer ontbreekt (ninja -C $bouwmap ntfs_bouwer)" >&2; exit 1; }
cache=${NORVI_CACHE:-$HOME/.cache/norvisalv}
mkdir -p "$cache"
beeld="$cache/groot-ntfs.img"
stempel=$(cat "$0" "$bouwer" | sha256sum | cut -c1-64)
if [ "$(cat "$beeld.klaar" 2>/dev/null)" = "$stempel" ] && [ -f "$beeld" ]; then
  echo "$beeld"
  exit 0
fi
export PATH="$PATH:/usr/sbin:/sbin"
rm -f "$beeld" "$beeld.manifest" "$beeld.klaar"
truncate -s 768M "$beeld"
mkntfs -F -q -f -c 4096 -L Groot "$beeld" >/dev/null 2>&1
awk 'BEGIN {
  for (m = 1; m <= 120; m++) {
    printf "map /archief/m%03d\n", m
    for (f = 1; f <= 1000; f++) {
      n = (m - 1) * 1000 + f
      grootte = (n % 10 == 0) ? 8192 : 200 + n % 300
      printf "schrijf /archief/m%03d/bestand%04d.txt patroon %d %d\n", m, f, grootte, n
    }
  }
  for (m = 1; m <= 120; m++)
    for (f = 7; f <= 1000; f += 7) printf "wis /archief/m%03d/bestand%04d.txt\n", m, f
  print "wisboom /archief/m119"
  print "wisboom /archief/m120"
}' | "$bouwer" "$beeld" -
echo "$stempel" > "$beeld.klaar"
echo "$beeld"
