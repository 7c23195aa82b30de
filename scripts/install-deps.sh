#!/usr/bin/env bash
# Installs, from Debian's packages, what building, running and testing Brevoli need.
# Usage: scripts/install-deps.sh [run|test]   (test also installs the test tools)
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-qpa-plugins qt6-translations-l10n
  libcups2-dev fonts-liberation
  libfontconfig-dev libfreetype-dev libharfbuzz-dev libdeflate-dev
  libgit2-dev zlib1g-dev libeditorconfig-dev
  libgtest-dev libbenchmark-dev
)
if [ "${1:-run}" = test ]; then
  packages+=(xvfb xauth poppler-utils qpdf ghostscript fonts-dejavu-core
             cups cups-client cups-bsd printer-driver-cups-pdf
             # the throw-away repositories of the --changed-since tests
             git
             clang libclang-rt-14-dev clang-format-14 hyperfine
             # the package test: its validators, lintian and a throw-away Debian root
             appstream desktop-file-utils groff-base dpkg-dev debootstrap lintian
             # the core built for Windows and its tests run under wine
             g++-mingw-w64-x86-64-posix googletest wine64)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
