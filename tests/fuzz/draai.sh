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
  vondsten=$(mktemp -d)
  log="$vondsten/log"
  # A finding is written to its own folder, never into the source tree, and its report is shown whole.
  if ! "$doel" -max_total_time="$seconden" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
      -artifact_prefix="$vondsten/" "$werk" > "$log" 2>&1; then
    grep -v -E '^(#[0-9]|INFO:|MS:)' "$log" | tail -n 40
    echo "fuzz: $naam vond een fout; invoer in $vondsten"
    rm -rf "$werk"
    exit 1
  fi
  tail -n 1 "$log"
  rm -rf "$werk" "$vondsten"
done
