#!/usr/bin/env bash
# The whole `brevoli --pdf` process on 200,000 lines of real code (the libstdc++ headers,
# bench/make_real_source.sh), then on the generated file, plain and with `--emphasis bold`, for
# one or two builds (say the program before a change and after it),
# side by side with `enscript -q -p` in one hyperfine run that alternates the commands; prints
# for each command the median of the wall clock and the mean processor time (user + system,
# which hyperfine gives as means), and their ratios to enscript's and, with emphasis, to the same build's plain export.
# Usage: bench/pdf_versus.sh [brevoli [other-brevoli]]   (default: build/default/src/brevoli)
# Needs hyperfine, enscript and python3; RUNS (default 30) sets the runs of each command.
set -euo pipefail
cd "$(dirname "$0")/.."
binaries=("$(realpath "${1:-build/default/src/brevoli}")")
[ $# -ge 2 ] && binaries+=("$(realpath "$2")")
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
  commands=(-n enscript "enscript -q -p $work/out.ps $file")
  for i in "${!binaries[@]}"; do
    commands+=(-n "plain$i" "${binaries[$i]} --pdf $work/plain$i.pdf $file")
    commands+=(-n "bold$i" "${binaries[$i]} --pdf $work/bold$i.pdf --emphasis bold $file")
  done
  hyperfine -N --warmup 3 --runs "${RUNS:-30}" --export-json "$work/times.json" "${commands[@]}" \
    > /dev/null
  python3 - "$work/times.json" "${binaries[@]}" <<'PY'
import json, statistics, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
def wall(name): return statistics.median(results[name]["times"])
def cpu(name): return results[name]["user"] + results[name]["system"]
ew, ec = wall("enscript"), cpu("enscript")
print(f"enscript: wall {ew * 1000:.1f} ms, cpu {ec * 1000:.1f} ms")
for i, binary in enumerate(sys.argv[2:]):
    print(binary)
    for kind in ("plain", "bold"):
        name = f"{kind}{i}"
        w, c = wall(name), cpu(name)
        line = (f"  {kind}: wall {w * 1000:.1f} ms ({w / ew:.2f} x enscript), "
                f"cpu {c * 1000:.1f} ms ({c / ec:.2f} x enscript)")
        if kind == "bold":
            line += f"; bold / plain wall {w / wall(f'plain{i}'):.2f}"
        print(line)
PY
done
