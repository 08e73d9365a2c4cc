#!/usr/bin/env bash
# Runs one command on a virtual X server of its own (one 1280x1024 screen at 24 bits, or the
# screen VELMAR_XVFB_SCREEN names, as WIDTHxHEIGHTxDEPTH). Xvfb
# chooses the display number itself (-displayfd): it takes the first number whose lock it can
# create, so any number of these starting at once never pick the same display. The command
# gets that display and a single-instance lock name of its own, so window tests run side by
# side. The server ends with the command; the command's exit status is the script's.
#   tools/onDisplay.sh command [arguments...]
set -uo pipefail
scratch=$(mktemp -d)
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 "${VELMAR_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$scratch"' EXIT
if ! read -r -t 30 display <"$scratch/display"; then
  echo "onDisplay.sh: Xvfb did not start:" >&2
  cat "$scratch/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"
export VELMAR_INSTANCE_LOCK="VelmarTest:$display"
"$@"
