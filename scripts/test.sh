#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   scripts/test.sh             normal build in build/
#   scripts/test.sh --sanitize  AddressSanitizer + UBSan build in build-asan/
#   scripts/test.sh --tsan      ThreadSanitizer build in build-tsan/ of the
#                               network tests only (CTest label net)
# With --build-only it installs and builds, with --tests-only it runs the
# tests of a build made before (.ci/run builds a stage while the stage
# before it runs its tests).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
stage=normal
build=yes
tests=yes
for arg in "$@"; do
  case "$arg" in
    --sanitize) stage=sanitize ;;
    --tsan) stage=tsan ;;
    --build-only) tests=no ;;
    --tests-only) build=no ;;
    *) echo "Usage: $0 [--sanitize | --tsan] [--build-only | --tests-only]" >&2; exit 2 ;;
  esac
done
dir=build
args=()
ctest_args=()
if [ "$stage" = sanitize ]; then
  dir=build-asan
  # Only the tests run here: the benchmarks are built by the normal build.
  args=(-DJORV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DJORV_BENCH=OFF)
  # Qt's own never-freed platform objects are suppressed by their libraries
  # (tests/lsan.supp), which the fast unwinder's stacks name; full stacks on
  # every allocation would make the tests many times slower.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tests/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
  # The folders whose code reads files and messages from outside, stores,
  # scores, ranks and writes documents. The windows' own folders (frame,
  # editors, office) run in the normal build only: under the sanitizers
  # they would cost a third more build time on a two-core machine.
  folders=(core model sheets documents import records net running)
  export JORV_BUILD_TARGET="${folders[*]/#/tests_}"
  # Each test once: its runs again under another system language or other
  # fonts (labels language, fonts) run the same code of the program with
  # other texts, which the normal build checks.
  ctest_args=(-L "^($(IFS='|'; echo "${folders[*]}"))\$" -LE '^(language|fonts)$')
elif [ "$stage" = tsan ]; then
  dir=build-tsan
  args=(-DJORV_TSAN=ON -DCMAKE_BUILD_TYPE=Debug)
  export JORV_BUILD_TARGET=tests_net
  export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$top/tests/tsan.supp:second_deadlock_stack=1}
  ctest_args=(-L '^net$')
fi
if [ "$build" = yes ]; then
  bash "$top/scripts/setup.sh" --test-oracles
  bash "$top/scripts/build.sh" "$dir" "${args[@]}"
fi
if [ "$tests" = no ]; then
  exit 0
fi
cd "$top/$dir"
export QT_QPA_PLATFORM=offscreen
# Three tests per core: many of them spend most of their time waiting (for
# timers, replies and peers' retries), not computing; the few that compute
# for long count as three each (JORV_COMPUTING_TESTS, tests/CMakeLists.txt).
ctest --output-on-failure -j "$(($(nproc) * 3))" "${ctest_args[@]}"
