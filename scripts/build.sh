#!/usr/bin/env bash
# Configures and builds into the folder given (default: build).
# Usage: scripts/build.sh [build-folder] [extra cmake arguments...]
# JORV_BUILD_TARGET, when set, builds only that target (or those, separated
# by spaces).
# JORV_CONFIGURE=if-needed configures only a folder not configured yet (a
# configured one notices changed build files by itself).
# A new folder is made for Ninja when it is installed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
shift || true
case "$dir" in /*) ;; *) dir="$top/$dir" ;; esac
generator=()
if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
if [ ! -f "$dir/CMakeCache.txt" ] || [ "${JORV_CONFIGURE:-always}" != if-needed ]; then
  cmake -S "$top" -B "$dir" "${generator[@]}" -DJORV_WERROR=ON "$@" >/dev/null
fi
targets=()
if [ -n "${JORV_BUILD_TARGET:-}" ]; then
  read -r -a names <<<"$JORV_BUILD_TARGET"
  targets=(--target "${names[@]}")
fi
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
