#!/usr/bin/env bash
# The real program, the real page and the real backend in a real window, driven as a user would
# through WebKit's WebDriver: scan an NTFS image copy, list its deleted files, preview one and
# restore it into a temporary folder, then destroy a folder handed over by a second start
# (venster_e2e.py does the steps). Another script of steps in this folder takes their place with
# --stappen (venster_opmaak.py: the layout in every language at two window sizes).
#   venster_e2e.sh [--stappen <script.py>] <norvi_salv> <image> [screenshot.png | folder for screenshots]
# Ends with 77 (skipped) when the image has not been built.
set -euo pipefail
stappen=venster_e2e.py
if [ "${1:-}" = "--stappen" ]; then stappen=$2; shift 2; fi
programma=$1
beeld=$2
plaatje=${3:-}
hier=$(cd "$(dirname "$0")" && pwd)

[ -f "$beeld" ] && [ -f "$beeld.manifest" ] || { echo "overgeslagen: $beeld (met manifest) ontbreekt; bouw het doel fixtures"; exit 77; }

if [ -z "${NORVI_IN_XVFB:-}" ]; then
  for nodig in xvfb-run dbus-run-session WebKitWebDriver python3 import; do
    command -v "$nodig" >/dev/null || { echo "ontbreekt: $nodig (scripts/deps.sh)"; exit 1; }
  done
  export NORVI_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" dbus-run-session -- bash "$0" --stappen "$stappen" "$@"
fi

tmp=$(mktemp -d)
stuurder=
opruimen() {
  if [ -n "$stuurder" ]; then kill "$stuurder" 2>/dev/null || true; wait "$stuurder" 2>/dev/null || true; fi
  for _ in 1 2 3 4 5 6 7 8 9 10; do rm -rf "$tmp" 2>/dev/null && break; sleep 0.3; done
}
trap opruimen EXIT

# Own folders: the page's storage and the guard's socket stay inside the test.
export HOME=$tmp/thuis XDG_DATA_HOME=$tmp/thuis/data XDG_CACHE_HOME=$tmp/thuis/cache XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$tmp/doel"
chmod 700 "$XDG_RUNTIME_DIR"
# WebKitWebDriver starts the program with this environment; NORVI_PAGINA_LOG puts every answer and
# event of the bridge on its standard output, which lands in $tmp/programma.
# Xvfb has no GPU: without the DMA-BUF renderer the page is drawn into the X window itself, so a
# screenshot of the screen shows it.
export NO_AT_BRIDGE=1 NORVI_PAGINA_LOG=1 NORVI_AUTOMATISERING=1 MESA_SHADER_CACHE_DISABLE=true WEBKIT_DISABLE_DMABUF_RENDERER=1

# A free port on the loopback address for the driver.
poort=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
WebKitWebDriver --host=127.0.0.1 --port="$poort" > "$tmp/programma" 2>&1 &
stuurder=$!

set +e
timeout 150 python3 "$hier/$stappen" --poort "$poort" --programma "$programma" --beeld "$beeld" \
  --doel "$tmp/doel" --logboek "$tmp/programma" ${plaatje:+--plaatje "$plaatje"}
status=$?
set -e
if [ "$status" -ne 0 ]; then
  echo "--- uitvoer van het programma"
  grep -v '^dbus-daemon' "$tmp/programma" | cut -c1-400 | tail -60
fi
exit "$status"
