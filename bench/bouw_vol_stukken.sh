#!/usr/bin/env bash
# Builds a volume whose whole file table is deleted files with many runs (bench/vol_stukken.py), for
# measuring the quick scan's peak memory by hand:
#   /usr/bin/time -f '%M KiB' build/src/bin/nvcli/nvcli "$(bench/bouw_vol_stukken.sh 64M)" >/dev/null
# Kept in $NORVI_CACHE (default $HOME/.cache/norvisalv) as vol-stukken-GROOTTE.img. Not run by CI.
#
#   bench/bouw_vol_stukken.sh [GROOTTE] [BOUWMAP]     GROOTTE as truncate takes it (default 64M)
set -euo pipefail
hier=$(cd "$(dirname "$0")/.." && pwd)
grootte=${1:-64M}
bouwer="${2:-$hier/build}/tests/ntfs_bouwer"
[ -x "$bouwer" ] || { echo "bouw_vol_stukken: $bouwer ontbreekt" >&2; exit 1; }
cache=${NORVI_CACHE:-$HOME/.cache/norvisalv}
mkdir -p "$cache"
beeld="$cache/vol-stukken-$grootte.img"
export PATH="$PATH:/usr/sbin:/sbin"
rm -f "$beeld" "$beeld.manifest"
truncate -s "$grootte" "$beeld"
mkntfs -F -q -f -c 4096 "$beeld" >/dev/null 2>&1
printf 'schrijf /a.txt patroon 4096 1\nwis /a.txt\n' | "$bouwer" "$beeld" - -m "$beeld.manifest"
python3 "$hier/bench/vol_stukken.py" "$beeld" >/dev/null
echo "$beeld"
