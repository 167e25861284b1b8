#!/usr/bin/env bash
# Configures and builds into the folder given (default: build).
# Usage: scripts/build.sh [build-folder] [extra cmake arguments...]
# JORV_BUILD_TARGET, when set, builds only that target.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
shift || true
case "$dir" in /*) ;; *) dir="$top/$dir" ;; esac
cmake -S "$top" -B "$dir" -DJORV_WERROR=ON "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)" ${JORV_BUILD_TARGET:+--target "$JORV_BUILD_TARGET"}
