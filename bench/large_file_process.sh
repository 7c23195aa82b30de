#!/usr/bin/env bash
# Large files, whole process: `brevoli --summary` side by side with `wc -l` on 2,000,000 lines
# (hyperfine), and the peak resident memory of `--summary` and `--pdf` on 4,000,000 lines
# against the file's size (/usr/bin/time).
# Usage: bench/large_file_process.sh [path/to/brevoli]   (default: build/default/src/brevoli)
set -euo pipefail
cd "$(dirname "$0")/.."
binary="$(realpath "${1:-build/default/src/brevoli}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The settings and the record of the faces of this run live in the temporary folder.
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

bench/make_large_source.sh "$work/2m.cpp" 2000000
bench/make_large_source.sh "$work/4m.cpp" 4000000

if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 3 --runs 30 "wc -l $work/2m.cpp" "$binary --summary $work/2m.cpp"
else
  echo "hyperfine is not installed: the --summary and wc -l comparison is left out"
fi

if [ -x /usr/bin/time ]; then
  size=$(stat -c %s "$work/4m.cpp")
  printf 'Fichier de 4 000 000 lignes : %s octets\n' "$size"
  for run in 1 2 3; do
    for cmd in "--summary $work/4m.cpp" "--pdf $work/4m.pdf $work/4m.cpp"; do
      kb=$( { /usr/bin/time -f '%M' "$binary" $cmd >/dev/null; } 2>&1 | tail -n 1)
      awk -v kb="$kb" -v size="$size" -v cmd="${cmd%% *}" \
        'BEGIN { printf "%-10s pic %7.1f Mo = %.2f x le fichier (objectif <= %.1f Mo)\n", cmd, kb / 1024, kb * 1024 / size, (0.6 * size + 16 * 1048576) / 1048576 }'
    done
  done
else
  echo "/usr/bin/time is not installed: the peak memory is left out"
fi
