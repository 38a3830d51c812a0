#!/usr/bin/env bash
# Installs the build into a fresh prefix and makes the Debian package, then checks both: every
# program and data file in its place, nvcli run from the prefix finds its picture module, and the
# package's dependencies were read from the linked libraries and recommend the page's fonts.
set -euo pipefail
bouw=$1
foto=$2
werk=$(mktemp -d)
trap 'rm -rf "$werk"' EXIT
fout() { echo "installatie: $*" >&2; exit 1; }

cmake --install "$bouw" --prefix "$werk/prefix" > /dev/null
nodig=(bin/nvcli lib/norvisalv/libnorvi_beeld.so)
if [ -f "$bouw/src/main/norvi_salv" ]; then
  nodig+=(bin/norvi_salv share/applications/com.norviplan.salv.desktop
          share/kio/servicemenus/NorviSalvVernietig-bestanden.desktop
          share/kio/servicemenus/NorviSalvVernietig-mappen.desktop)
  for maat in 16x16 24x24 32x32 48x48 64x64 256x256; do
    nodig+=("share/icons/hicolor/$maat/apps/com.norviplan.salv.png")
  done
fi
for f in "${nodig[@]}"; do [ -f "$werk/prefix/$f" ] || fout "$f ontbreekt onder de prefix"; done

"$werk/prefix/bin/nvcli" toon "$foto" "$werk/voorbeeld.png" > /dev/null || fout "nvcli toon vanuit de prefix faalt"
[ "$(head -c 8 "$werk/voorbeeld.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fout "geen PNG vanuit de prefix"

cpack --config "$bouw/CPackConfig.cmake" -B "$werk/pakket" > /dev/null
deb=$(ls "$werk"/pakket/norvisalv_*.deb)
vereist=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libfmt libicu libblkid1 libvips libraw; do
  [[ $vereist == *"$lib"* ]] || fout "Depends noemt $lib niet: $vereist"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = "fonts-noto-core, fonts-noto-cjk" ] || fout "Recommends: $(dpkg-deb -f "$deb" Recommends)"
inhoud=$(dpkg-deb -c "$deb")
for f in "${nodig[@]}"; do [[ $inhoud == *"./usr/$f"* ]] || fout "$f ontbreekt in het pakket"; done
echo "installatie: ${#nodig[@]} bestanden onder de prefix en in het pakket"
