#!/usr/bin/env bash
# Builds Velmar guided by a profile of the script interpreter, in one tree (build-profiled/ by
# default): an instrumented build runs the script benchmark programs once ("bench_script
# --train": the language's basics and the patterns of game code, such as calls by name and
# from the engine, float fields and arguments, sets of objects and text-keyed array
# variables) and records where they spend their time, then the tree is built again from that
# record. The result is the release build (link-time optimisation) with the interpreter's hot
# paths laid out and given registers as they run: DIR/velmar and DIR/bench/bench_script.
#   tools/buildProfiled.sh [dir] [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-profiled}
shift || true
cpus=$(nproc)
jobs=${VELMAR_JOBS:-$((cpus < 8 ? cpus : 8))}

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON \
  -DVELMAR_BENCH=ON -DVELMAR_PROFILE=generate "$@" >/dev/null
rm -rf "$dir/profile"
cmake --build "$dir" -j"$jobs" --target bench_script
"$dir/bench/bench_script" --train >/dev/null

cmake -S . -B "$dir" -DVELMAR_PROFILE=use >/dev/null
cmake --build "$dir" -j"$jobs" --target velmar bench_script
