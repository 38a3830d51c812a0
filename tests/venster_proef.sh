#!/usr/bin/env bash
# Starts norvi_salv under Xvfb and checks it as a user would see it: the window's title and size, the
# start information reaching the page through invoke("info"), and a second start with "--vernietig"
# handing its paths to the running program (relative ones made absolute) and ending at once.
#   venster_proef.sh bus|socket <norvi_salv>
set -euo pipefail
soort=$1
programma=$2

if [ -z "${NORVI_IN_XVFB:-}" ]; then
  for nodig in xvfb-run xwininfo dbus-run-session; do
    command -v "$nodig" >/dev/null || { echo "ontbreekt: $nodig (scripts/deps.sh)"; exit 1; }
  done
  export NORVI_IN_XVFB=1
  if [ "$soort" = bus ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" dbus-run-session -- bash "$0" "$@"
  else
    # A bus address that leads nowhere: no session bus, and no bus started on demand either.
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
      env DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/norvi-geen-bus bash "$0" "$@"
  fi
fi

tmp=$(mktemp -d)
pid=
opruimen() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  # The web view's helper processes end shortly after the program; they may still be writing.
  for _ in 1 2 3 4 5 6 7 8 9 10; do rm -rf "$tmp" 2>/dev/null && break; sleep 0.3; done
}
trap opruimen EXIT
fout() { echo "FOUT: $*"; echo "--- uitvoer van het programma"; cat "$tmp/uit" "$tmp/fout" 2>/dev/null | grep -v '^dbus-daemon' | tail -40; exit 1; }

# Own folders: the page's storage and the guard's socket stay inside the test.
export HOME=$tmp/thuis XDG_DATA_HOME=$tmp/thuis/data XDG_CACHE_HOME=$tmp/thuis/cache XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$tmp/werk"
chmod 700 "$XDG_RUNTIME_DIR"
export NO_AT_BRIDGE=1 NORVI_PAGINA_LOG=1 MESA_SHADER_CACHE_DISABLE=true

# Wait until a command succeeds, at most $1 seconds.
wacht() {
  local tot=$(( $(date +%s) + $1 )); shift
  until "$@"; do
    [ "$(date +%s)" -lt "$tot" ] || return 1
    sleep 0.2
  done
}

if [ "$soort" = socket ]; then
  # Without a display the program says so and ends, it does not hang.
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$tmp" timeout 30 "$programma" > "$tmp/geen_scherm" 2>&1
  status=$?
  set -e
  [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fout "zonder beeldscherm: status $status"
  grep -q "NorviSalv kon niet starten" "$tmp/geen_scherm" || fout "zonder beeldscherm: $(cat "$tmp/geen_scherm")"
fi

"$programma" > "$tmp/uit" 2> "$tmp/fout" &
pid=$!

venster_regels() { xwininfo -root -tree | grep '"NorviSalv 0.1.0"' || true; }
heeft_venster() { [ -n "$(venster_regels)" ]; }
wacht 60 heeft_venster || fout "geen venster met de titel \"NorviSalv 0.1.0\""
regel=$(venster_regels)
if [ "$soort" = socket ]; then
  [ -S "$XDG_RUNTIME_DIR/com.norviplan.salv.sock" ] || fout "geen socket van de enkele-start-wacht in $XDG_RUNTIME_DIR"
fi
echo "venster: $regel"
[[ "$regel" == *" 1240x800+"* ]] || fout "venster is niet 1240x800: $regel"
heeft_icoon() { xprop -name "NorviSalv 0.1.0" _NET_WM_ICON 2>/dev/null | grep -q '^_NET_WM_ICON(CARDINAL)'; }
wacht 10 heeft_icoon || fout "het venster heeft geen icoon"
xprop -name "NorviSalv 0.1.0" WM_CLASS | grep -q '"com.norviplan.salv"' || fout "vensterklasse: $(xprop -name "NorviSalv 0.1.0" WM_CLASS)"

info_beantwoord() { grep -q '^norvi: invoke info ok {.*"versie":"0.1.0"' "$tmp/uit"; }
wacht 60 info_beantwoord || fout "invoke(\"info\", {}) kwam niet aan in de pagina"
grep '^norvi: invoke info ok' "$tmp/uit" | grep -q '"start_vernietig":\[\]' || fout "onverwachte start_vernietig"

# The second start: ends at once with 0, without a window of its own.
begin=$(date +%s)
set +e
(cd "$tmp/werk" && timeout 30 "$programma" --vernietig relatief.txt --vernietig "/twee de/pad" > "$tmp/tweede" 2>&1)
status=$?
set -e
[ "$status" -eq 0 ] || fout "tweede start eindigde met $status: $(cat "$tmp/tweede")"
[ $(( $(date +%s) - begin )) -le 10 ] || fout "tweede start duurde te lang"
verwacht="norvi: gebeurtenis vernietig_paden [\"$tmp/werk/relatief.txt\",\"/twee de/pad\"]"
paden_aangekomen() { grep -qxF "$verwacht" "$tmp/uit"; }
wacht 30 paden_aangekomen || fout "vernietig_paden niet ontvangen (verwacht: $verwacht)"

# A second start without paths sends nothing; still one window.
(cd "$tmp/werk" && timeout 30 "$programma") || fout "tweede start zonder argumenten"
sleep 1
[ "$(grep -c '^norvi: gebeurtenis vernietig_paden' "$tmp/uit")" -eq 1 ] || fout "een start zonder paden stuurde een gebeurtenis"
[ "$(venster_regels | wc -l)" -eq 1 ] || fout "meer dan een venster: $(venster_regels)"
kill -0 "$pid" || fout "het lopende programma is gestopt"

if [ "$soort" = bus ]; then
  # With a window manager: a minimised window comes back when the program is started again.
  for nodig in openbox xdotool; do command -v "$nodig" >/dev/null || fout "ontbreekt: $nodig (scripts/deps.sh)"; done
  openbox > "$tmp/wm" 2>&1 &
  wm=$!
  id=$(xdotool search --name '^NorviSalv 0\.1\.0$' | head -n 1)
  [ -n "$id" ] || fout "venster niet gevonden met xdotool"
  zichtbaar() { xwininfo -id "$id" | grep -q 'Map State: IsViewable'; }
  verborgen() { ! zichtbaar; }
  wacht 20 zichtbaar || fout "venster niet zichtbaar onder de vensterbeheerder"
  minimaliseer() { xdotool windowminimize "$id" >/dev/null 2>&1; verborgen; }
  wacht 20 minimaliseer || fout "venster liet zich niet minimaliseren"
  (cd "$tmp/werk" && timeout 30 "$programma") || fout "tweede start na minimaliseren"
  wacht 20 zichtbaar || fout "het geminimaliseerde venster kwam niet terug"
  kill "$wm" 2>/dev/null || true
fi
echo "venster_$soort: in orde"
