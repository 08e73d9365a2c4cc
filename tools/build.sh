#!/usr/bin/env bash
# Configures and builds one build tree with Ninja.
#   tools/build.sh [build-dir] [cmake options...]
# A new tree is configured with the options; an existing tree takes them into its cache (a tree
# configured once keeps its options and build type until they are given again). At most
# $VELMAR_JOBS compile jobs run at once (default: the processor count, at most 8). With
# $VELMAR_TARGETS set (names separated by spaces) only those targets and what they need are
# built, not the whole tree.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "$@"
elif [ $# -gt 0 ]; then
  cmake -S . -B "$dir" "$@"
fi
cpus=$(nproc)
jobs=${VELMAR_JOBS:-$((cpus < 8 ? cpus : 8))}
targets=()
for target in ${VELMAR_TARGETS:-}; do
  targets+=(--target "$target")
done
cmake --build "$dir" -j"$jobs" "${targets[@]}"
