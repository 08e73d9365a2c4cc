#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests and benchmarks) and runs the game
# from the working directory that holds the mods (game/ by default).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/packages.sh"
VELMAR_TARGETS=velmar bash "$root/tools/build.sh" build
cd "${VELMAR_GAME_DIR:-$root/game}"
exec "$root/build/velmar" "$@"
