#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the include directions between the
# engine's folders, the normal build (unit, network, window and script tests), the sanitizer
# build (ASan + UBSan, system allocator) on every test but the window tests, the threaded tests
# under ThreadSanitizer, the profile-guided release build, and the short fuzz runs. Every build
# treats warnings as errors.
#
# After the include check, four chains run side by side, each with its own log in build-logs/:
# the normal tree's build and tests; the sanitizer tree's build and tests; the ThreadSanitizer
# tree and then the profile-guided build with its check; the fuzz build and its runs. The two
# test trees build with all the jobs, the other two with half each, so the machine's cores
# stay busy through the waits of the network and window tests and through the links. The run
# fails when any chain fails, and prints the end of each failed chain's log.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash tools/packages.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/velmar-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
cpus="$(nproc)"
jobs="${VELMAR_JOBS:-$((cpus < 8 ? cpus : 8))}"
export VELMAR_JOBS="$jobs"
# The two chains without tests take half the jobs each (at least one).
halfJobs=$((jobs / 2 < 1 ? 1 : jobs / 2))

if [ ! -f tools/fuzz.sh ]; then
  echo "tools/test.sh: tools/fuzz.sh is missing" >&2
  exit 1
fi

python3 tools/checkIncludes.py

plainTests() {
  bash tools/build.sh build -DVELMAR_WERROR=ON
  cd build && ctest --output-on-failure -j"$jobs" --timeout 300
}

sanitizerTests() {
  bash tools/build.sh build-asan -DVELMAR_SANITIZE=ON -DVELMAR_BENCH=OFF -DVELMAR_WERROR=ON
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  cd build-asan && ctest --output-on-failure -j"$jobs" --timeout 600 -LE display
}

# The threads under ThreadSanitizer: only the tests that start threads of their own (the video
# texture's decoding thread, a thread feeding the mixed sound stream, the scene lighting pass's
# workers over the interior room and over the terrain with the room on it), so only their
# programs are built in this tree. Then the
# profile-guided release build: its instrumented build, the training run and the build from the
# profile, warnings as errors; then its benchmark program runs once as a check.
threadAndProfiledBuilds() {
  cmake -S . -B build-tsan -G Ninja -DVELMAR_TSAN=ON -DVELMAR_BENCH=OFF -DVELMAR_WERROR=ON >/dev/null
  cmake --build build-tsan -j"$halfJobs" --target test_dgl test_audio test_interior
  (cd build-tsan/tests && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" ./test_dgl --gtest_filter='Theora*')
  (cd build-tsan/tests && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
     ./test_audio --gtest_filter='AudioTest.AThreadFeedsTheMixedStream*')
  (cd build-tsan/tests && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" ./test_interior \
     --gtest_filter='InteriorSceneLighting*:InteriorScenePass*:TerrainLightingWorkersTest.*')
  VELMAR_JOBS=$halfJobs bash tools/buildProfiled.sh build-profiled -DVELMAR_WERROR=ON
  build-profiled/bench/bench_script --train >/dev/null
}

fuzzRuns() {
  VELMAR_JOBS=$halfJobs bash tools/fuzz.sh
}

mkdir -p build-logs
chains=(plainTests sanitizerTests threadAndProfiledBuilds fuzzRuns)
pids=()
for chain in "${chains[@]}"; do
  start=$(date +%s)
  ( set -euo pipefail; "$chain"; echo "== $chain passed in $(($(date +%s) - start)) s" ) >"build-logs/$chain.log" 2>&1 &
  pids+=($!)
done

failed=()
for i in "${!chains[@]}"; do
  if wait "${pids[$i]}"; then
    tail -n 1 "build-logs/${chains[$i]}.log"
  else
    failed+=("${chains[$i]}")
  fi
done
for chain in "${failed[@]}"; do
  echo "== $chain FAILED; the end of build-logs/$chain.log:"
  tail -n 150 "build-logs/$chain.log"
done
[ ${#failed[@]} -eq 0 ]
