#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the normal build (unit and script
# tests) and the sanitizer build (ASan + UBSan, system allocator) on the unit tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash tools/packages.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/velmar-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
jobs="$(nproc)"

bash tools/build.sh build
(cd build && ctest --output-on-failure -j"$jobs" --timeout 300)

bash tools/build.sh build-asan -DVELMAR_SANITIZE=ON -DVELMAR_BENCH=OFF
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build-asan && ctest --output-on-failure -j"$jobs" --timeout 600 -L unit)

if [ -x tools/fuzz.sh ]; then
  bash tools/fuzz.sh
fi
