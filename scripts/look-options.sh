#!/usr/bin/env bash
# Shows the options dialog under a virtual X display and saves a picture of
# each tab (options-<n>.png) into the folder given (default: look/ in the
# build folder), for a person to look at. Needs xvfb-run (package xvfb, see
# scripts/setup.sh --look). Not part of the tests.
# Usage: scripts/look-options.sh [output-folder]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${JORV_BUILD_DIR:-$top/build}
out=${1:-$build/look}
cmake -S "$top" -B "$build" -DJORV_WERROR=ON >/dev/null
cmake --build "$build" -j4 --target look_options
mkdir -p "$out"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24 -dpi 96" "$build/tests/look_options" "$out"
