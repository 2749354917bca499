#!/usr/bin/env bash
# Installs the Debian packages the suite builds and tests with. Safe to run again.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
pkgs=(build-essential cmake ninja-build pkg-config
      qt6-base-dev qt6-base-dev-tools libqscintilla2-qt6-dev libgl-dev qt6-translations-l10n
      libgtest-dev libgmock-dev libfmt-dev nlohmann-json3-dev
      gpsim gpsim-dev libglib2.0-dev gputils xvfb xauth python3 help2man neovim
      clang-format clang-tidy)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
