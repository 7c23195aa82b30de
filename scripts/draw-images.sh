#!/usr/bin/env bash
# Draws the toolbar images and the program's icons (res/toolbar/*.png, res/brevoli*.png) from
# their source, res/DrawImages.cpp, which is not part of the build. Run it after changing a
# drawing and commit the PNG files with the change; the program's resources embed them.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -fPIC res/DrawImages.cpp $(pkg-config --cflags --libs Qt6Gui) -o "$work/draw"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" "$work/draw" res
git status --short res
