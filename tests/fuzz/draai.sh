#!/usr/bin/env bash
# Runs every built fuzz target for a bounded time, seeded from tests/fuzz/corpus/<target> and from
# the fixtures its seeds file names.
set -euo pipefail
bouw=$1
seconden=${2:-10}
hier=$(cd "$(dirname "$0")" && pwd)
fixtures=${NORVI_FIXTURES:-$bouw/../build/fixtures}
for doel in "$bouw"/tests/fuzz/fuzz_*; do
  [ -x "$doel" ] || continue
  naam=$(basename "$doel")
  werk=$(mktemp -d)
  [ -d "$hier/corpus/$naam" ] && cp -r "$hier/corpus/$naam/." "$werk/" 2>/dev/null || true
  # A seeds file lists fixture names whose bytes (first 1 MiB) seed the target.
  if [ -f "$hier/$naam.seeds" ]; then
    while read -r f; do
      [ -n "$f" ] && [ -f "$fixtures/$f" ] && head -c 1048576 "$fixtures/$f" > "$werk/seed-$(basename "$f")"
    done < "$hier/$naam.seeds"
  fi
  echo "-- $naam"
  "$doel" -max_total_time="$seconden" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 "$werk" 2>&1 | tail -n 3
  rm -rf "$werk"
done
