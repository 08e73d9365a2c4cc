#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/<name>Fuzz.cpp) with clang (fuzzer, address and
# undefined sanitizers) into build-fuzz/ and runs each briefly from its seeds, all at once (one
# process each, so the wall time is that of one target); any finding fails the run.
#   tools/fuzz.sh [seconds per target, default 20] [target names, default all]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds=${1:-${FUZZ_SECONDS:-20}}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in tests/fuzz/*Fuzz.cpp; do
    name=$(basename "$source" Fuzz.cpp)
    targets+=("$name")
  done
fi

# Configured every time, so that an existing tree takes these options too; warnings are errors.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVELMAR_FUZZ=ON -DVELMAR_SANITIZE=ON -DVELMAR_BENCH=OFF \
  -DVELMAR_WERROR=ON >/dev/null
cpus=$(nproc)
cmake --build build-fuzz -j"${VELMAR_JOBS:-$((cpus < 8 ? cpus : 8))}" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p build-fuzz/logs
pids=()
for target in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$target"
  mkdir -p "$corpus" "tests/fuzz/seeds/$target"
  echo "fuzz_$target: ${seconds}s"
  (cd build-fuzz && exec "./tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=1 -artifact_prefix="$root/build-fuzz/logs/$target-" "$root/$corpus" \
     "$root/tests/fuzz/seeds/$target" >"logs/$target.log" 2>&1) &
  pids+=($!)
done

failed=()
for i in "${!targets[@]}"; do
  if ! wait "${pids[$i]}"; then
    failed+=("${targets[$i]}")
  fi
done
for target in "${targets[@]}"; do
  echo "== fuzz_$target"
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done )' "build-fuzz/logs/$target.log" || true
done
for target in "${failed[@]}"; do
  echo "== fuzz_$target FAILED; its log:"
  tail -n 80 "build-fuzz/logs/$target.log"
done
[ ${#failed[@]} -eq 0 ]
