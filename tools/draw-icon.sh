#!/bin/sh
# Draws the setup program's icon (resources/setup.ico), made once and kept:
#   tools/draw-icon.sh resources/setup.ico
# A hireling 'Rig's head with its visor lit, in the sizes Windows shows.
set -eu
out=$1
tmp=$(mktemp -d)
convert -size 256x256 xc:none \
  -fill '#1d3b57' -stroke '#0b1825' -strokewidth 8 -draw 'roundrectangle 12,12 244,244 40,40' \
  -fill '#8d99a6' -stroke '#2b333b' -strokewidth 6 \
  -draw 'polygon 64,92 96,52 160,52 192,92 200,170 168,212 88,212 56,170' \
  -fill '#1a1f24' -stroke none -draw 'polygon 76,104 180,104 172,138 84,138' \
  -fill '#ff9a1f' -draw 'polygon 86,112 170,112 165,130 91,130' \
  -fill '#5f6b76' -draw 'rectangle 108,156 148,196' \
  -fill '#2b333b' -draw 'rectangle 114,164 142,168' -draw 'rectangle 114,176 142,180' -draw 'rectangle 114,188 142,192' \
  "$tmp/icon-256.png"
for s in 16 24 32 48 64; do convert "$tmp/icon-256.png" -resize ${s}x${s} "$tmp/icon-$s.png"; done
convert -depth 8 "$tmp/icon-16.png" "$tmp/icon-24.png" "$tmp/icon-32.png" "$tmp/icon-48.png" "$tmp/icon-64.png" "$tmp/icon-256.png" "$out"
rm -rf "$tmp"
