#!/usr/bin/env bash
# Times the whole `brevoli --summary` process on 200,000 lines of real code (the libstdc++
# headers, bench/make_real_source.sh), then on the generated 6 MB source file.
# Usage: bench/summary_process.sh [path/to/brevoli]   (default: build/default/src/brevoli)
set -euo pipefail
cd "$(dirname "$0")/.."
binary="${1:-build/default/src/brevoli}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

. bench/sources.sh
make_sources "$work" 200000

# The settings of this run live in the temporary folder, never in the user's.
export HOME="$work" XDG_CONFIG_HOME="$work/config"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
for kind in "${source_kinds[@]}"; do
  file="$work/$kind.cpp"
  printf '== %s : %s lignes, %s octets\n' "$kind" "$(wc -l < "$file")" "$(wc -c < "$file")"
  "$binary" --summary "$file"
  if command -v hyperfine >/dev/null; then
    hyperfine --warmup 3 --runs 30 -N "$binary --summary $file"
  else
    time (for i in $(seq 10); do "$binary" --summary "$file" >/dev/null; done)
  fi
done
