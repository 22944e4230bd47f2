#!/usr/bin/env bash
# Draws the program's three pictures (8-bit RGBA PNG) with ImageMagick:
# the connect button while disconnected (29) and connected (28), and the
# about window's logo (50). Run it after changing a picture; commit the PNGs.
set -euo pipefail
cd "$(dirname "$0")/../images"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
out=(-define png:exclude-chunks=date,time -strip)

# A plug (left) and a socket (right) on a rounded badge.
convert -size 150x100 xc:none \
  -fill '#8a96a0' -stroke '#20303a' -strokewidth 2 -draw 'roundrectangle 4,4 145,95 14,14' -stroke none \
  -fill white -draw 'roundrectangle 14,20 60,56 6,6' \
  -fill '#20303a' -draw 'rectangle 60,31 74,35' -draw 'rectangle 60,41 74,45' \
  -fill white -draw 'roundrectangle 98,20 136,56 6,6' \
  -fill '#c0392b' -draw 'circle 117,38 117,46' \
  -font "$font" -pointsize 15 -fill white -gravity south -annotate +0+10 'OFFLINE' \
  "${out[@]}" PNG32:disconnected.png

convert -size 150x100 xc:none \
  -fill '#2e9e5b' -stroke '#20303a' -strokewidth 2 -draw 'roundrectangle 4,4 145,95 14,14' -stroke none \
  -fill white -draw 'roundrectangle 30,20 76,56 6,6' \
  -fill '#20303a' -draw 'rectangle 76,31 88,35' -draw 'rectangle 76,41 88,45' \
  -fill white -draw 'roundrectangle 88,20 126,56 6,6' \
  -fill '#2e9e5b' -draw 'circle 107,38 107,45' \
  -font "$font" -pointsize 15 -fill white -gravity south -annotate +0+10 'ONLINE' \
  "${out[@]}" PNG32:connected.png

# A "V" with a note on blue.
convert -size 100x75 xc:none \
  -fill '#0c59d8' -draw 'roundrectangle 2,2 97,72 12,12' \
  -fill white -draw 'polygon 16,14 29,14 47,52 65,14 78,14 53,63 41,63' \
  -fill '#ffd24a' -draw 'circle 80,57 80,63' -draw 'rectangle 84,30 87,57' -draw 'polygon 87,30 95,36 87,38' \
  "${out[@]}" PNG32:logo.png
