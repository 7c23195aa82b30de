#!/usr/bin/env bash
# Builds Brevoli and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake --preset default
cmake --build --preset default
ctest --preset default
