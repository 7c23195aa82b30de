#!/usr/bin/env bash
# Times the whole `brevoli --pdf` process with two pages a sheet and wrapped lines, side by side
# with the plain export in the same run, on 200,000 lines of real code (bench/make_real_source.sh)
# then of the generated source, and prints the ratio of their medians (the aim: at most 1.3).
# Usage: bench/pdf_options_process.sh [path/to/brevoli]   (default: build/default/src/brevoli)
set -euo pipefail
cd "$(dirname "$0")/.."
binary="$(realpath "${1:-build/default/src/brevoli}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

. bench/sources.sh
make_sources "$work" 200000
# The settings and remembered faces of this run live in the temporary folder.
export HOME="$work" XDG_CONFIG_HOME="$work/config"
unset XDG_CACHE_HOME
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

for kind in "${source_kinds[@]}"; do
  file="$work/$kind.cpp"
  echo "== $kind"
  "$binary" --pdf "$work/plain.pdf" "$file"
  "$binary" --pdf "$work/options.pdf" --sheets 2 --wrap "$file"
  printf 'simple : %s pages ; --sheets 2 --wrap : %s feuilles\n' \
    "$(pdfinfo "$work/plain.pdf" | awk '/^Pages:/ {print $2}')" \
    "$(pdfinfo "$work/options.pdf" | awk '/^Pages:/ {print $2}')"
  hyperfine --warmup 1 --runs 10 --export-json "$work/times.json" \
    -n plain "$binary --pdf $work/plain.pdf $file" \
    -n sheets-wrap "$binary --pdf $work/options.pdf --sheets 2 --wrap $file"
  python3 -c "
import json
r = json.load(open('$work/times.json'))['results']
print('rapport des médianes : %.2f' % (r[1]['median'] / r[0]['median']))"
done
