#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, the same tests under ASan + UBSan, and
# each fuzz target for a bounded time. Installs what it needs first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)
fuzz_seconden=${NORVI_FUZZ_SECONDEN:-10}

bash scripts/deps.sh

echo "== normale bouw"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
cmake --build build --target fixtures
export NORVI_FIXTURES="$top/build/fixtures"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 900

echo "== ASan + UBSan"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNORVI_SANITIZE=ON -DNORVI_DESKTOP=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 1800 -LE traag

echo "== fuzz (${fuzz_seconden}s per doel)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVI_FUZZ=ON -DNORVI_DESKTOP=OFF
cmake --build build-fuzz -j "$jobs" --target fuzz_alles
bash tests/fuzz/draai.sh build-fuzz "$fuzz_seconden"

if [ -f tests/ui/package.json ]; then
  echo "== pagina in chromium"
  bash tests/ui/draai.sh
fi
echo "== alles groen"
