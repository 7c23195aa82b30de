#!/usr/bin/env bash
# Builds Brevoli and starts it on a source file (the bundled demo by default).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake --preset default >/dev/null
cmake --build --preset default --target brevoli
file="${1:-examples/demo.cpp}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Aucun affichage graphique n'est disponible : lancez cette commande dans une session de bureau pour voir la fenêtre de Brevoli."
  exit 0
fi
exec build/default/src/brevoli "$file"
