#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, the same tests under ASan + UBSan, and
# each fuzz target for a bounded time, then the page in chromium. Installs what it needs first.
# Every build treats a warning as an error. A skipped test is counted and its reason shown; under CI
# (CI=true, run as root with every package installed) nothing has a reason to skip, so a skipped test
# fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)
fuzz_seconden=${NORVI_FUZZ_SECONDEN:-10}
overgeslagen=0
redenen=""

bash scripts/deps.sh

# ctest with a JUnit report, from which the skipped tests are counted.
draai_ctest() {
  local bouw=$1
  shift
  ctest --test-dir "$bouw" --output-junit junit.xml "$@"
  local telling n
  telling=$(python3 tests/overgeslagen.py "$bouw/junit.xml")
  n=$(tail -n 1 <<<"$telling")
  [ "$n" -eq 0 ] && return 0
  echo "$n overgeslagen in $bouw:"
  head -n -1 <<<"$telling"
  if [ "${CI:-}" = true ]; then
    echo "CI: een overgeslagen test telt als mislukt"
    exit 1
  fi
  overgeslagen=$((overgeslagen + n))
  redenen+="$(head -n -1 <<<"$telling")"$'\n'
}

echo "== normale bouw"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVI_WERROR=ON
cmake --build build -j "$jobs"
cmake --build build --target fixtures
export NORVI_FIXTURES="$top/build/fixtures"
draai_ctest build -j "$jobs" --output-on-failure --timeout 900

echo "== ASan + UBSan"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNORVI_SANITIZE=ON -DNORVI_DESKTOP=OFF -DNORVI_WERROR=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  draai_ctest build-asan -j "$jobs" --output-on-failure --timeout 1800 -LE traag

echo "== fuzz (${fuzz_seconden}s per doel)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVI_FUZZ=ON \
  -DNORVI_DESKTOP=OFF -DNORVI_WERROR=ON
cmake --build build-fuzz -j "$jobs" --target fuzz_alles
bash tests/fuzz/draai.sh build-fuzz "$fuzz_seconden"

echo "== pagina in chromium"
bash tests/ui/draai.sh

if [ "$overgeslagen" -eq 0 ]; then
  echo "== alles groen"
else
  echo "== alles groen, maar $overgeslagen tests overgeslagen:"
  printf '%s' "$redenen"
fi
