#!/usr/bin/env bash
# The main job on a sample: builds nvcli, makes a sample NTFS volume with really deleted files (the
# fixture builders), scans it, restores everything it found into build/voorbeeld-herstel and checks
# the restored intact files against the sums the builder kept of the originals.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target nvcli
cmake --build build -j "$(nproc)" --target fixtures
volume="$top/build/fixtures/ntfs-gewist.img"
doel="$top/build/voorbeeld-herstel"
rm -rf "$doel"
echo "== nvcli build/fixtures/ntfs-gewist.img herstel build/voorbeeld-herstel"
./build/src/bin/nvcli/nvcli "$volume" herstel "$doel"
echo "== vergeleken met de originelen (sha256 uit ntfs-gewist.img.manifest)"
goed=0
fout=0
while IFS=$'\t' read -r map naam _ sha gewist staat _; do
  [ "$gewist" = 1 ] && [ "$staat" = goed ] || continue
  pad="$doel$(printf '%s' "$map" | tr '\\' '/')/$naam"
  pad=${pad//\/\//\/}
  if [ -f "$pad" ] && [ "$(sha256sum "$pad" | cut -c1-64)" = "$sha" ]; then
    goed=$((goed + 1))
  else
    fout=$((fout + 1))
    echo "anders: $map\\$naam"
  fi
done < <(tail -n +2 "$volume.manifest")
echo "$goed intacte bestanden byte voor byte terug, $fout anders"
