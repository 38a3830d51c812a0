#!/usr/bin/env bash
# The quick-scan benchmark's volume: 4 GiB NTFS, 1000 folders of 100 files (a third small enough to
# stay in their records), four files of 64 MiB, then half the small files and two large ones deleted.
# Built once through an ntfs-3g mount (root) and kept outside the repository:
#   ${NORVI_BENCH_CACHE:-$HOME/.cache/norvi-bench}/ntfs-100k.img
set -euo pipefail
cache=${NORVI_BENCH_CACHE:-$HOME/.cache/norvi-bench}
beeld="$cache/ntfs-100k.img"
[ -f "$beeld" ] && { echo "$beeld"; exit 0; }
mkdir -p "$cache"
export PATH="$PATH:/usr/sbin:/sbin"
werk=$(mktemp -d)
trap 'umount "$werk/m" 2>/dev/null || true; rm -rf "$werk"' EXIT
truncate -s 4G "$werk/v.img"
mkntfs -F -q -f -L Bench "$werk/v.img" >/dev/null 2>&1
mkdir "$werk/m"
ntfs-3g -o big_writes "$werk/v.img" "$werk/m"
python3 - "$werk/m" <<'PY'
import os, random, sys
wortel = sys.argv[1]
r = random.Random(7)
for m in range(1000):
    map_ = os.path.join(wortel, f"map{m:04d}")
    os.mkdir(map_)
    for f in range(100):
        grootte = r.choice((200, 600, 5000, 20000, 60000))
        with open(os.path.join(map_, f"bestand{f:03d}.dat"), "wb") as uit:
            uit.write(r.randbytes(grootte))
for g in range(4):
    with open(os.path.join(wortel, f"groot{g}.bin"), "wb") as uit:
        for _ in range(64):
            uit.write(r.randbytes(1 << 20))
PY
umount "$werk/m"
ntfs-3g "$werk/v.img" "$werk/m"
python3 - "$werk/m" <<'PY'
import os, sys
wortel = sys.argv[1]
for m in range(1000):
    for f in range(0, 100, 2):
        os.unlink(os.path.join(wortel, f"map{m:04d}", f"bestand{f:03d}.dat"))
for g in (0, 2):
    os.unlink(os.path.join(wortel, f"groot{g}.bin"))
PY
umount "$werk/m"
mv "$werk/v.img" "$beeld"
echo "$beeld"
