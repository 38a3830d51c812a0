#!/usr/bin/env bash
# Every speed figure of the product in one go, measured as a user runs it: the whole nvcli process
# against the limit of the same work (a raw read of the same bytes, a peer tool, a plain copy),
# in alternating runs, with the page cache warm and cold (cold: sync and drop_caches before each
# run, so the libraries come from the disk too; needs root).
#
#   bash bench/alles.sh [BOUWMAP]      BOUWMAP: an existing build (default: build); nothing is built
#
# The volumes are made once and kept outside the repository, in $NORVI_BENCH_MAP (default
# /var/tmp/norvi-bench): a 4 GiB NTFS volume of 100,000 files of which 10,000 deleted (through
# tests/ntfs_bouwer of the build), a 2 GiB image of random bytes with 300 of the fixtures' files
# planted at block starts, and a sparse 20 GiB file. $NORVI_BENCH_RONDES sets the runs per row
# (default 7; the 20 GiB row takes 2).
set -euo pipefail
hier=$(cd "$(dirname "$0")/.." && pwd)
bouw=$(cd "${1:-$hier/build}" 2>/dev/null && pwd) || { echo "alles.sh: bouwmap ${1:-$hier/build} ontbreekt" >&2; exit 1; }
nvcli="$bouw/src/bin/nvcli/nvcli"
bouwer="$bouw/tests/ntfs_bouwer"
veilig="$bouw/bench/veilig_bench"
fixtures="$bouw/fixtures"
for nodig in "$nvcli" "$bouwer" "$veilig" "$fixtures/geplant.lijst"; do
  [ -e "$nodig" ] || { echo "alles.sh: $nodig ontbreekt: bouw eerst (cmake --build $bouw; cmake --build $bouw --target fixtures)" >&2; exit 1; }
done
[ "$(id -u)" = 0 ] || { echo "alles.sh: koude metingen vragen root (drop_caches)" >&2; exit 1; }
export PATH="$PATH:/usr/sbin:/sbin"
command -v ntfsundelete >/dev/null || { echo "alles.sh: ntfsundelete ontbreekt (apt-get install ntfs-3g)" >&2; exit 1; }
werk=${NORVI_BENCH_MAP:-/var/tmp/norvi-bench}
mkdir -p "$werk"

# The quick-scan volume: 100 folders of 1,000 files, sizes from 200 bytes (in the record) to 32 KB,
# every tenth file deleted (10,000 files, 116 MB).
volume="$werk/ntfs-100k-10k.img"
if [ "$(cat "$volume.klaar" 2>/dev/null)" != v2 ]; then
  echo "maak $volume ..." >&2
  rm -f "$volume" "$volume.klaar"
  truncate -s 4G "$volume"
  mkntfs -F -q -f -c 4096 -L Bench "$volume" >/dev/null 2>&1
  awk 'BEGIN {
    split("200 600 5000 20000 32200", maten, " ")
    for (m = 1; m <= 100; m++) {
      printf "map /data/m%03d\n", m
      for (f = 1; f <= 1000; f++) {
        n = (m - 1) * 1000 + f
        printf "schrijf /data/m%03d/bestand%04d.dat patroon %d %d\n", m, f, maten[int(n / 10) % 5 + 1], n
      }
    }
    for (m = 1; m <= 100; m++)
      for (f = 10; f <= 1000; f += 10) printf "wis /data/m%03d/bestand%04d.dat\n", m, f
  }' | "$bouwer" "$volume" - -m "$werk/ntfs-100k-10k.manifest" >/dev/null
  echo v2 > "$volume.klaar"
fi

# The deep-scan images.
willekeurig="$werk/diep-2g.img"
if [ "$(cat "$willekeurig.klaar" 2>/dev/null)" != v1 ]; then
  echo "maak $willekeurig ..." >&2
  python3 - "$willekeurig" "$fixtures" <<'PY'
import os, random, sys
pad, fixtures = sys.argv[1], sys.argv[2]
bestanden = []
for regel in open(os.path.join(fixtures, "geplant.lijst")):
    naam = regel.split()[0]
    bestanden.append(open(os.path.join(fixtures, naam), "rb").read())
grootte, stuk, aantal = 2 << 30, 8 << 20, 300
stap = (grootte - stuk) // aantal // 512 * 512
plekken = [(1 << 20) + i * stap for i in range(aantal)]
r = random.Random(15)
with open(pad, "wb") as uit:
    p = 0
    for pos in range(0, grootte, stuk):
        data = bytearray(r.randbytes(stuk))
        while p < aantal and plekken[p] < pos + stuk:
            b = bestanden[p % len(bestanden)][: pos + stuk - plekken[p]]
            data[plekken[p] - pos : plekken[p] - pos + len(b)] = b
            p += 1
        uit.write(data)
PY
  echo v1 > "$willekeurig.klaar"
fi
ijl="$werk/diep-20g-ijl.img"
[ -f "$ijl" ] || truncate -s 20G "$ijl"

python3 - "$nvcli" "$volume" "$willekeurig" "$ijl" "$veilig" "$werk" "${NORVI_BENCH_RONDES:-7}" <<'PY'
import os, shutil, statistics, struct, subprocess, sys, time

nvcli, volume, willekeurig, ijl, veilig, werk, rondes = sys.argv[1:8]
rondes = int(rondes)
NUL = subprocess.DEVNULL

def leeg_cache():
    os.sync()
    with open("/proc/sys/vm/drop_caches", "w") as f:
        f.write("3\n")

def draai(cmd, koud=False, voor=None):
    """Seconds and peak memory (MiB) of one whole process."""
    if voor:
        voor()
    if koud:
        leeg_cache()
    begin = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=NUL, stderr=NUL)
    _, status, gebruik = os.wait4(p.pid, 0)
    duur = time.perf_counter() - begin
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"alles.sh: {' '.join(cmd)} faalde ({status})")
    return duur, gebruik.ru_maxrss / 1024

def afwisselend(cmds, koud=False, n=rondes, voor=None):
    """Each command n times, in turns; the median time and the largest peak memory of each."""
    tijden = [[] for _ in cmds]
    geheugen = [0.0 for _ in cmds]
    for _ in range(n):
        for i, cmd in enumerate(cmds):
            t, m = draai(cmd, koud, voor[i] if voor else None)
            tijden[i].append(t)
            geheugen[i] = max(geheugen[i], m)
    return [statistics.median(t) for t in tijden], geheugen

def mft_stukken(pad):
    """(offset, length) in bytes of the file table's data on the volume: its run list in record 0."""
    with open(pad, "rb") as f:
        boot = f.read(512)
        sector = struct.unpack_from("<H", boot, 11)[0]
        cluster = sector * boot[13]
        lcn = struct.unpack_from("<Q", boot, 48)[0]
        per = struct.unpack_from("<b", boot, 64)[0]
        recordgrootte = per * cluster if per > 0 else 1 << -per
        f.seek(lcn * cluster)
        r = bytearray(f.read(recordgrootte))
    usa, n = struct.unpack_from("<HH", r, 4)
    for i in range(1, n):
        r[i * sector - 2 : i * sector] = r[usa + 2 * i : usa + 2 * i + 2]
    a = struct.unpack_from("<H", r, 20)[0]
    while True:
        code, lengte = struct.unpack_from("<II", r, a)
        if code == 0x80 and r[a + 8] == 1 and r[a + 9] == 0:
            break
        a += lengte
    grootte = struct.unpack_from("<Q", r, a + 48)[0]
    p = a + struct.unpack_from("<H", r, a + 32)[0]
    stukken, plek = [], 0
    while r[p] != 0:
        nl, nb = r[p] & 15, r[p] >> 4
        aantal = int.from_bytes(r[p + 1 : p + 1 + nl], "little")
        plek += int.from_bytes(r[p + 1 + nl : p + 1 + nl + nb], "little", signed=True)
        stukken.append([plek * cluster, aantal * cluster])
        p += 1 + nl + nb
    over = grootte
    for s in stukken:
        s[1] = min(s[1], over)
        over -= s[1]
    return [tuple(s) for s in stukken if s[1] > 0]

def dd(pad, plek, lengte, bs="4M"):
    return ["dd", f"if={pad}", "of=/dev/null", f"bs={bs}", "iflag=skip_bytes,count_bytes",
            f"skip={plek}", f"count={lengte}", "status=none"]

def mft_lezen(stukken):
    # One process reading every run of the file table, as dd would read one run.
    script = "; ".join(" ".join(dd(volume, p, l)) for p, l in stukken)
    return ["sh", "-c", script]

regels = []
def regel(werk, ons, grens, grensnaam, verhouding, doel, extra=""):
    regels.append((werk, f"{ons:.3f} s", f"{grensnaam} {grens:.3f} s", verhouding, doel, extra))
    print(f"{werk}: ons {ons:.3f} s, {grensnaam} {grens:.3f} s, {verhouding} (doel {doel}) {extra}", file=sys.stderr, flush=True)

# nvcli start: the usage line and one other mode that reads nothing.
for koud in (False, True):
    n = rondes if koud else 30
    (t_gebruik, t_verboden), _ = afwisselend([[nvcli], [nvcli, "verboden", "/tmp"]], koud, n)
    soort = "koud" if koud else "warm"
    regels.append((f"nvcli start ({soort})", f"{t_gebruik * 1000:.1f} ms", f"verboden {t_verboden * 1000:.1f} ms", "-",
                   "<= 5 ms", ""))
    print(f"start {soort}: {t_gebruik * 1000:.1f} ms, verboden {t_verboden * 1000:.1f} ms", file=sys.stderr, flush=True)

# Quick scan against the raw read of the file table and ntfsundelete.
stukken = mft_stukken(volume)
tabel_mb = sum(l for _, l in stukken) / 1e6
for koud in (False, True):
    soort = "koud" if koud else "warm"
    if not koud:
        draai([nvcli, volume])
    (ons, ruw, peer), _ = afwisselend([[nvcli, volume], mft_lezen(stukken), ["ntfsundelete", "-f", "-s", volume]], koud)
    doel = "<= 2x ruw, sneller dan ntfsundelete" if koud else "<= 1.5x ruw, >= 2x sneller dan ntfsundelete"
    regel(f"snelle scan 4 GiB, 100k bestanden ({soort})", ons, ruw, "ruw lezen bestandstabel", f"{ons / ruw:.2f}x ruw; "
          f"ntfsundelete {peer:.3f} s = {peer / ons:.2f}x ons", doel, f"({len(stukken)} stukken, {tabel_mb:.0f} MB)")

# Deep scan of 2 GiB random bytes with planted files, 512-byte blocks, against dd bs=8M.
for koud in (False, True):
    soort = "koud" if koud else "warm"
    if not koud:
        draai(["cat", willekeurig])
    (ons, ruw), (mem, _) = afwisselend([[nvcli, willekeurig, "diep"], ["dd", f"if={willekeurig}", "of=/dev/null", "bs=8M",
                                                                       "status=none"]], koud)
    regel(f"diepe scan 2 GiB ({soort})", ons, ruw, "dd bs=8M", f"{ruw / ons:.2f}x", ">= 1.0x", f"(piek {mem:.0f} MiB)")

(ons, ruw), (mem, _) = afwisselend([[nvcli, ijl, "diep"], ["dd", f"if={ijl}", "of=/dev/null", "bs=8M", "status=none"]],
                                   n=min(rondes, 2))
regel("diepe scan 20 GiB ijl", ons, ruw, "dd bs=8M", f"{ruw / ons:.2f}x", ">= 1.0x", f"(piek {mem:.0f} MiB)")

# Restore of the deleted files against cp -r of the tree it made (same file system, warm cache).
doel = os.path.join(werk, "herstel-doel")
kopie = os.path.join(werk, "herstel-kopie")
weg = lambda pad: (lambda: shutil.rmtree(pad, ignore_errors=True))
draai([nvcli, volume, "herstel", doel], voor=weg(doel))
(ons, cp, scan), _ = afwisselend([[nvcli, volume, "herstel", doel], ["cp", "-r", doel, kopie], [nvcli, volume]],
                                 voor=[weg(doel), weg(kopie), None])
aantal = sum(len(b) for _, _, b in os.walk(doel))
mb = sum(os.path.getsize(os.path.join(m, b)) for m, _, bs in os.walk(doel) for b in bs) / 1e6
regel("herstel gewiste bestanden", ons, cp, "cp -r", f"{cp / ons:.2f}x", ">= 1.0x",
      f"({aantal} bestanden, {mb:.0f} MB; de scan zelf {scan:.3f} s)")
weg(doel)(); weg(kopie)()

# The read-back check of 1 GiB against a plain O_DIRECT read (best of three, in the bench program).
uit = subprocess.run([veilig, werk, "1024", "controle"], capture_output=True, text=True, check=True).stdout
for r in uit.splitlines():
    if r.startswith("controleer"):
        ons = float(r.split(":")[1].split()[0])
        ruw = float(r.split("ruw O_DIRECT:")[1].split()[0])
        regel("controleer 1 GiB", ons, ruw, "O_DIRECT lezen", f"{ruw / ons:.2f}x", ">= 0.9x")

print()
print("| werk | ons | de grens | verhouding | doel |")
print("|---|---|---|---|---|")
for werk, ons, grens, verhouding, doel, extra in regels:
    print(f"| {werk} {extra} | {ons} | {grens} | {verhouding} | {doel} |")
PY
