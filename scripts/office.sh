#!/usr/bin/env bash
# Installs what is missing, builds and starts the competition office.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh" build
if [ -x "$top/build/src/RorezarivIveze" ]; then
  exec "$top/build/src/RorezarivIveze" "$@"
fi
echo "Built. The office program itself is not there yet: only its libraries (the application frame with its main window base among them) and its tests are."
