#!/usr/bin/env bash
# Large files, whole process: `brevoli --summary` side by side with `wc -l` on 2,000,000 lines
# (hyperfine), and the peak resident memory of `--summary` and `--pdf` on 4,000,000 lines
# against the file's size (/usr/bin/time); real code first (the libstdc++ headers repeated,
# bench/make_real_source.sh), then the generated source. The files' pages are dropped from the
# page cache before memory is measured: pages written a moment ago can stay mapped in large
# units that letting them go does not release, which would count the whole file.
# Usage: bench/large_file_process.sh [path/to/brevoli]   (default: build/default/src/brevoli)
set -euo pipefail
cd "$(dirname "$0")/.."
binary="$(realpath "${1:-build/default/src/brevoli}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The settings and the record of the faces of this run live in the temporary folder.
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

. bench/sources.sh
mkdir -p "$work/2m" "$work/4m"
make_sources "$work/2m" 2000000
make_sources "$work/4m" 4000000

for kind in "${source_kinds[@]}"; do
  echo "== $kind"
  # Both commands read the file as pages read back from the disk, not as just written.
  python3 -c 'import os, sys; fd = os.open(sys.argv[1], os.O_RDONLY); os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)' "$work/2m/$kind.cpp"
  cat "$work/2m/$kind.cpp" >/dev/null
  if command -v hyperfine >/dev/null; then
    hyperfine -N --warmup 3 --runs 30 "wc -l $work/2m/$kind.cpp" \
      "$binary --summary $work/2m/$kind.cpp"
  else
    echo "hyperfine is not installed: the --summary and wc -l comparison is left out"
  fi

  if [ -x /usr/bin/time ]; then
    file="$work/4m/$kind.cpp"
    size=$(stat -c %s "$file")
    printf 'Fichier de 4 000 000 lignes : %s octets\n' "$size"
    for run in 1 2 3; do
      for cmd in "--summary $file" "--pdf $work/4m.pdf $file"; do
        python3 -c 'import os, sys; fd = os.open(sys.argv[1], os.O_RDONLY); os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)' "$file"
        kb=$( { /usr/bin/time -f '%M' "$binary" $cmd >/dev/null; } 2>&1 | tail -n 1)
        awk -v kb="$kb" -v size="$size" -v cmd="${cmd%% *}" \
          'BEGIN { printf "%-10s pic %7.1f Mo = %.2f x le fichier (objectif <= %.1f Mo)\n", cmd, kb / 1024, kb * 1024 / size, (0.6 * size + 16 * 1048576) / 1048576 }'
      done
    done
  else
    echo "/usr/bin/time is not installed: the peak memory is left out"
  fi
done
