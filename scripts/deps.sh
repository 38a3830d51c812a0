#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the fixture builders need.
# Safe to run twice: apt-get skips what is already there.
set -euo pipefail

pakketten=(
  # build
  build-essential g++ cmake ninja-build pkg-config clang libclang-rt-dev dpkg-dev
  libexpected-dev libfmt-dev nlohmann-json3-dev libicu-dev libblkid-dev
  libgtest-dev libgmock-dev
  # previews
  libvips-dev libraw-dev libheif-dev libheif-examples
  # desktop program
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver xvfb xauth dbus dbus-x11 xdg-utils x11-utils xdotool openbox
  # fixtures: file systems and partition tables
  ntfs-3g ntfs-3g-dev libssl-dev attr fdisk gdisk dosfstools exfatprogs e2fsprogs btrfs-progs util-linux mtools
  # fixtures: files for the deep scan and previews
  imagemagick ghostscript ffmpeg zip unzip p7zip-full libimage-exiftool-perl
  # page tests
  chromium fonts-noto-color-emoji
  # faces for every script the page's languages use (Devanagari, Arabic, Japanese, Chinese ...)
  fonts-noto-core fonts-noto-cjk
  python3
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
# Node.js may come from elsewhere with its own npm; only a machine without it gets Debian's.
command -v node >/dev/null 2>&1 || pakketten+=(nodejs npm)
for p in "${pakketten[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: alles aanwezig"
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
