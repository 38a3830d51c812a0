#!/usr/bin/env bash
# Draws ui/logo.png (256x256, transparent corners, no text) and the program icon in six sizes
# (data/icons/hicolor/<n>x<n>/apps/com.norviplan.salv.png) from ontwerp/logo.svg.
set -euo pipefail
cd "$(dirname "$0")/.."
im=/usr/bin/convert
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Rounded square with a cyan-to-blue diagonal gradient.
$im -size 256x256 -define gradient:direction=SouthEast gradient:'#22d3ee-#2563eb' "$tmp/verloop.png"
$im -size 256x256 xc:none -fill white -draw "roundrectangle 8,8 247,247 56,56" "$tmp/masker.png"
$im "$tmp/verloop.png" "$tmp/masker.png" -alpha off -compose CopyOpacity -composite "$tmp/achter.png"
$im -background none -density 96 ontwerp/logo.svg -resize 256x256 "$tmp/voor.png"
$im "$tmp/achter.png" "$tmp/voor.png" -compose over -composite -strip PNG32:ui/logo.png
for n in 16 24 32 48 64 256; do
  mkdir -p "data/icons/hicolor/${n}x${n}/apps"
  $im ui/logo.png -filter Lanczos -resize "${n}x${n}" -strip PNG32:"data/icons/hicolor/${n}x${n}/apps/com.norviplan.salv.png"
done
