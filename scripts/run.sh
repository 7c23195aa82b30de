#!/usr/bin/env bash
# Builds Brevoli and starts it on a source file (the bundled demo by default).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake --preset default >/dev/null
cmake --build --preset default --target brevoli
file="${1:-examples/demo.cpp}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # No display: write the pages that would be printed to a PDF file instead of the window.
  out="build/default/$(basename "${file%.*}").pdf"
  build/default/src/brevoli --pdf "$out" "$file"
  echo "Aucun affichage graphique n'est disponible : les pages imprimées de $file sont dans $(pwd)/$out (lancez cette commande dans une session de bureau pour voir la fenêtre de Brevoli)."
  exit 0
fi
exec build/default/src/brevoli "$file"
