#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those that
# are missing. Safe to run again: with everything present it only checks.
set -euo pipefail

packages=(
  g++ cmake make ninja-build pkg-config ccache lld
  qtbase5-dev qtbase5-dev-tools qttools5-dev-tools qtmultimedia5-dev
  libsqlite3-dev libcrypt-dev
  libquazip1-qt5-dev
  fonts-dejavu-core
  qttranslations5-l10n
  util-linux iproute2
)
# The oracles of the tests (spreadsheet and word-processor files read back)
# and the second font set some tests run with (the Noto fonts of many
# desktops, tests/data/fonts/noto.conf): only the test command asks for them.
if [ "${1:-}" = "--test-oracles" ]; then
  packages+=(libreoffice-calc-nogui libreoffice-writer-nogui poppler-utils python3-openpyxl python3-xlrd libxml2-utils
             fonts-noto-core)
fi

# A virtual X display for looking at the windows (scripts/look-*.sh).
if [ "${1:-}" = "--look" ]; then
  packages+=(xvfb xauth)
fi

# One query for all packages: those not reported as installed are missing.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null \
            | awk '$NF == "installed" && $(NF-1) == "ok" {print $1}' || true)
missing=()
for p in "${packages[@]}"; do
  if ! grep -qxF "$p" <<<"$installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
