#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the include directions between the
# engine's folders, the normal build (unit, network, window and script tests), the sanitizer
# build (ASan + UBSan, system allocator) on every test but the window tests, the threaded tests
# under ThreadSanitizer, the profile-guided release build, and the short fuzz runs. Every build
# treats warnings as errors.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash tools/packages.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/velmar-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
cpus="$(nproc)"
jobs="${VELMAR_JOBS:-$((cpus < 8 ? cpus : 8))}"
export VELMAR_JOBS="$jobs"

python3 tools/checkIncludes.py

bash tools/build.sh build -DVELMAR_WERROR=ON
(cd build && ctest --output-on-failure -j"$jobs" --timeout 300)

bash tools/build.sh build-asan -DVELMAR_SANITIZE=ON -DVELMAR_BENCH=OFF -DVELMAR_WERROR=ON
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build-asan && ctest --output-on-failure -j"$jobs" --timeout 600 -LE display)

# The threads under ThreadSanitizer: only the tests that start threads of their own (the video
# texture's decoding thread, a thread feeding the mixed sound stream), so only their programs are
# built in this tree.
cmake -S . -B build-tsan -G Ninja -DVELMAR_TSAN=ON -DVELMAR_BENCH=OFF -DVELMAR_WERROR=ON >/dev/null
cmake --build build-tsan -j"$jobs" --target test_dgl test_audio
(cd build-tsan/tests && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" ./test_dgl --gtest_filter='Theora*')
(cd build-tsan/tests && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
   ./test_audio --gtest_filter='AudioTest.AThreadFeedsTheMixedStream*')

# The profile-guided release build: its instrumented build, the training run and the build from
# the profile, warnings as errors; then its benchmark programs run once each as a check.
bash tools/buildProfiled.sh build-profiled -DVELMAR_WERROR=ON
build-profiled/bench/bench_script --train >/dev/null

if [ ! -f tools/fuzz.sh ]; then
  echo "tools/test.sh: tools/fuzz.sh is missing" >&2
  exit 1
fi
bash tools/fuzz.sh
