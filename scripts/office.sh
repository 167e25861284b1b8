#!/usr/bin/env bash
# Installs what is missing, builds the competition office (the program and
# what goes beside it, nothing else) and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
bash "$top/scripts/setup.sh"

# Of the build's messages only the programs and libraries linked and the
# errors are shown; the whole log when the build fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
set +e
JORV_CONFIGURE=if-needed JORV_BUILD_TARGET=office bash "$top/scripts/build.sh" "$build" 2>&1 \
  | tee "$log" | grep --line-buffered -E 'Linking|error:'
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  cat "$log"
  echo "The build failed; see the messages above."
  exit 1
fi
if grep -q -E 'Building|Linking|Generating' "$log"; then
  echo "Built $build/src/RorezarivIveze."
else
  echo "$build/src/RorezarivIveze is up to date."
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "It needs a graphical display to start (DISPLAY or WAYLAND_DISPLAY is not set)."
  exit 1
fi
# exec replaces this shell, so the exit trap would never remove the log.
rm -f "$log"
trap - EXIT
exec "$build/src/RorezarivIveze" "$@"
