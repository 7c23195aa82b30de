#!/usr/bin/env bash
# Times the whole `brevoli --summary` process on a generated 200,000-line, 6 MB source file.
# Usage: bench/summary_process.sh [path/to/brevoli]   (default: build/default/src/brevoli)
set -euo pipefail
cd "$(dirname "$0")/.."
binary="${1:-build/default/src/brevoli}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

bench/make_large_source.sh "$work/grand.cpp"
printf 'Fichier : %s lignes, %s octets\n' "$(wc -l < "$work/grand.cpp")" "$(wc -c < "$work/grand.cpp")"

# The settings of this run live in the temporary folder, never in the user's.
export HOME="$work" XDG_CONFIG_HOME="$work/config"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
"$binary" --summary "$work/grand.cpp"
if command -v hyperfine >/dev/null; then
  hyperfine --warmup 3 --runs 30 -N "$binary --summary $work/grand.cpp"
else
  time (for i in $(seq 10); do "$binary" --summary "$work/grand.cpp" >/dev/null; done)
fi
