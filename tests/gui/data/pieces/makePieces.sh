#!/bin/bash
# Makes the profile bitmap arrays read by the window tests (guiPiecesOnDisplay.cpp), one file
# per piece count the controls use: check box 4, slider 5, window 23, tab book 28, button 36,
# scroll control 39. Each is one row of 16 x 16 pieces; piece i is the solid colour
# rgb(20 + 5i, 200 - 4i, 40 + 3i); a separator column follows each piece and a separator row
# lies above and below the row, in rgb(255,0,255), the colour of the top-left pixel.
# Run in this directory with ImageMagick; the PNG files it writes are committed.
set -euo pipefail
for count in 4 5 23 28 36 39; do
   draw=()
   for ((i = 0; i < count; i++)); do
      x=$((i * 17))
      draw+=(-fill "rgb($((20 + 5 * i)),$((200 - 4 * i)),$((40 + 3 * i)))" -draw "rectangle $x,1 $((x + 15)),16")
   done
   convert -size "$((count * 17))x18" "xc:rgb(255,0,255)" "${draw[@]}" -strip "PNG24:pieces$count.png"
done
