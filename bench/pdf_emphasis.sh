#!/usr/bin/env bash
# Times the whole `brevoli --pdf` process on the generated 200,000-line, 6 MB source file with
# and without `--emphasis bold` (and `color`), side by side in one run, and prints the ratios of
# the medians and of the fastest runs.
# Usage: bench/pdf_emphasis.sh [path/to/brevoli]   (default: build/default/src/brevoli)
set -euo pipefail
cd "$(dirname "$0")/.."
binary="$(realpath "${1:-build/default/src/brevoli}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

bench/make_large_source.sh "$work/grand.cpp"
# The settings and the remembered faces of this run live in the temporary folder.
export HOME="$work" XDG_CONFIG_HOME="$work/config"
unset XDG_CACHE_HOME
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

hyperfine -N --warmup 3 --runs "${RUNS:-40}" --export-json "$work/times.json" \
  -n plain "$binary --pdf $work/plain.pdf $work/grand.cpp" \
  -n bold "$binary --pdf $work/bold.pdf --emphasis bold $work/grand.cpp" \
  -n color "$binary --pdf $work/color.pdf --emphasis color $work/grand.cpp"
python3 - "$work/times.json" <<'PY'
import json, statistics, sys
runs = {r["command"]: r["times"] for r in json.load(open(sys.argv[1]))["results"]}
plain = runs["plain"]
for name in ("bold", "color"):
    print(f"{name} / plain: median {statistics.median(runs[name]) / statistics.median(plain):.2f}, "
          f"fastest {min(runs[name]) / min(plain):.2f}")
PY
