#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/<name>Fuzz.cpp) with clang (fuzzer, address and
# undefined sanitizers) into build-fuzz/ and runs each briefly from its seeds, half as many at
# once as the machine has processors (one process each, a few hundred MB apiece: all of them at
# once would starve each of processor time and fill the memory, and a starved input trips the
# per-input time limit without being slow); any finding fails the run. The readers
# of files a server can hand a client (shapes, sequences, interiors, terrains, compiled scripts,
# images) run twice as long as the others. Each target's runs and inputs per second are printed,
# so a target that stops reaching its code shows in the log.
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

readers=" shapeFile shapeInstance sequenceImport iflFile materialList shapeMaterialList difResource interiorMap \
terrainFile terrainSections codeBlockRead bitmapBmp bitmapEngineFormats bitmapGif bitmapJpeg bitmapPng "
secondsFor() {
  case "$readers" in
    *" $1 "*) echo $((seconds * 2)) ;;
    *) echo "$seconds" ;;
  esac
}

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p build-fuzz/logs
parallel=${FUZZ_PARALLEL:-$((cpus / 2 < 1 ? 1 : cpus / 2))}
running=0
for target in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$target"
  mkdir -p "$corpus" "tests/fuzz/seeds/$target"
  rm -f "build-fuzz/logs/$target.rc"
  echo "fuzz_$target: $(secondsFor "$target")s"
  # Each run leaves its exit status beside its log: a status taken by "wait -n" is gone for a
  # later "wait" on the same process.
  (cd build-fuzz && status=0 && "./tests/fuzz/fuzz_$target" -max_total_time="$(secondsFor "$target")" -timeout=30 \
     -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$root/build-fuzz/logs/$target-" "$root/$corpus" \
     "$root/tests/fuzz/seeds/$target" >"logs/$target.log" 2>&1 || status=$?; echo "$status" >"logs/$target.rc") &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=()
for target in "${targets[@]}"; do
  if [ "$(cat "build-fuzz/logs/$target.rc" 2>/dev/null)" != 0 ]; then
    failed+=("$target")
  fi
done
for target in "${targets[@]}"; do
  log="build-fuzz/logs/$target.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log")
  echo "== fuzz_$target: ${runs:-0} runs, $(( ${runs:-0} / $(secondsFor "$target") )) inputs a second, peak ${peak:-?} MB"
done
for target in "${failed[@]}"; do
  echo "== fuzz_$target FAILED; its log:"
  tail -n 80 "build-fuzz/logs/$target.log"
done
[ ${#failed[@]} -eq 0 ]
