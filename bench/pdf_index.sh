#!/usr/bin/env bash
# The whole `brevoli --pdf` process over a real tree (say a redis clone's src/*.c src/*.h), with
# and without `--index` (its index pages and a link over every call), side by side with the same
# plain `--pdf` of a second build (say the program before the change) in one hyperfine run that
# alternates the commands; prints each command's median wall clock and mean processor time, and
# the ratios index / plain and plain / other build's plain.
# Usage: bench/pdf_index.sh TREE [brevoli [other-brevoli]]
#   TREE: a folder whose *.c and *.h are printed (git clone https://github.com/redis/redis;
#   its src/ at 4f8cdc2 gives the figures of docs/performance.md)
# Needs hyperfine and python3; RUNS (default 20) sets the runs of each command.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: bench/pdf_index.sh TREE [brevoli [other-brevoli]]" >&2
  exit 2
fi
tree="$(realpath "$1")"
binary="$(realpath "${2:-build/default/src/brevoli}")"
other="${3:+$(realpath "$3")}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config"
unset XDG_CACHE_HOME
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

cd "$tree"
files=(*.c *.h)
echo "${#files[@]} files, $(cat "${files[@]}" | wc -l) lines in $tree"
commands=(-n plain "$binary --pdf $work/plain.pdf ${files[*]}"
          -n index "$binary --pdf $work/index.pdf --index ${files[*]}")
[ -n "$other" ] && commands+=(-n other "$other --pdf $work/other.pdf ${files[*]}")
hyperfine -N --warmup 2 --runs "${RUNS:-20}" --export-json "$work/times.json" "${commands[@]}" \
  > /dev/null
python3 - "$work/times.json" <<'PY'
import json, statistics, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
def wall(name): return statistics.median(results[name]["times"])
def cpu(name): return results[name]["user"] + results[name]["system"]
for name in results:
    print(f"{name}: wall {wall(name) * 1000:.1f} ms, cpu {cpu(name) * 1000:.1f} ms")
print(f"index / plain: wall {wall('index') / wall('plain'):.2f}, cpu {cpu('index') / cpu('plain'):.2f}")
if "other" in results:
    print(f"plain / other build's plain: wall {wall('plain') / wall('other'):.2f}, "
          f"cpu {cpu('plain') / cpu('other'):.2f}")
PY
