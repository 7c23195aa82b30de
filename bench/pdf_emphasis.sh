#!/usr/bin/env bash
# Times the whole `brevoli --pdf` process with and without `--emphasis bold` (and `color`), side
# by side in one run, on 200,000 lines of real code (bench/make_real_source.sh), then on the
# generated 6 MB source file, and prints the ratios of the medians and of the fastest runs.
# Usage: bench/pdf_emphasis.sh [path/to/brevoli]   (default: build/default/src/brevoli)
set -euo pipefail
cd "$(dirname "$0")/.."
binary="$(realpath "${1:-build/default/src/brevoli}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

. bench/sources.sh
make_sources "$work" 200000
# The settings and the remembered faces of this run live in the temporary folder.
export HOME="$work" XDG_CONFIG_HOME="$work/config"
unset XDG_CACHE_HOME
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

for kind in "${source_kinds[@]}"; do
  file="$work/$kind.cpp"
  echo "== $kind"
  hyperfine -N --warmup 3 --runs "${RUNS:-40}" --export-json "$work/times.json" \
    -n plain "$binary --pdf $work/plain.pdf $file" \
    -n bold "$binary --pdf $work/bold.pdf --emphasis bold $file" \
    -n color "$binary --pdf $work/color.pdf --emphasis color $file"
  python3 - "$work/times.json" <<'PY'
import json, statistics, sys
runs = {r["command"]: r["times"] for r in json.load(open(sys.argv[1]))["results"]}
plain = runs["plain"]
for name in ("bold", "color"):
    print(f"{name} / plain: median {statistics.median(runs[name]) / statistics.median(plain):.2f}, "
          f"fastest {min(runs[name]) / min(plain):.2f}")
PY
done
