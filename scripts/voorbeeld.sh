#!/usr/bin/env bash
# The main job on a sample: builds nvcli, makes a sample image with the fixture builders and scans it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target nvcli
export NORVI_FIXTURES="$top/build/fixtures"
bash tests/fixtures/bouw_alles.sh
echo "== nvcli build/fixtures/mbr.img"
./build/src/bin/nvcli/nvcli "$NORVI_FIXTURES/mbr.img"
