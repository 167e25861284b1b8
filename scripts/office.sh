#!/usr/bin/env bash
# Installs what is missing, builds and starts the competition office.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh" build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Built $top/build/src/RorezarivIveze; it needs a graphical display to start (DISPLAY or WAYLAND_DISPLAY is not set)."
  exit 1
fi
exec "$top/build/src/RorezarivIveze" "$@"
