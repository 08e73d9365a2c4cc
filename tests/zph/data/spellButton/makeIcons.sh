#!/usr/bin/env bash
# Makes the spell button's test bitmaps with ImageMagick (run in this folder): a spell icon's
# normal (red), highlighted (green) and inactive (grey) images, the unknown-spell icon's normal
# image (blue), and 36 cooldown frames cd_00 .. cd_35, each its own colour
# rgb(10 + 6n, 120, 250 - 6n), so a window test tells by colour which frame is shown.
set -euo pipefail
png() { convert -size 8x8 "xc:$1" -strip -define 'png:exclude-chunks=date,time' -type TrueColor "PNG24:$2"; }
png 'rgb(255,0,0)' icon_n.png
png 'rgb(0,255,0)' icon_h.png
png 'rgb(128,128,128)' icon_i.png
png 'rgb(0,0,255)' unknown_n.png
for n in $(seq 0 35); do
  png "rgb($((10 + 6 * n)),120,$((250 - 6 * n)))" "$(printf 'cd_%.2d.png' "$n")"
done
