#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (fuzzer, address and undefined sanitizers) into
# build-fuzz/ and runs each briefly from its seeds; any finding fails the run.
#   tools/fuzz.sh [seconds per target, default 30]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds=${1:-${FUZZ_SECONDS:-30}}
targets=(codeBlockRead compiler)

if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVELMAR_FUZZ=ON -DVELMAR_SANITIZE=ON -DVELMAR_BENCH=OFF
fi
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for target in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$target"
  mkdir -p "$corpus"
  echo "fuzz_$target: ${seconds}s"
  (cd build-fuzz && "./tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=1 "corpus/$target" "$root/tests/fuzz/seeds/$target")
done
