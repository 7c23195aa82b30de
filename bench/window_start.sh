#!/usr/bin/env bash
# The window's start, whole process: milliseconds from the program's launch to its main window
# mapped on an X server (its title "FICHIER - Brevoli" visible to xdotool), for a one-line file
# and 2,000,000 lines of real code (the libstdc++ headers, bench/make_real_source.sh; 63 MB), then
# of the generated source (64 MB). Given two programs, runs them in turn, one run of each
# after the other, so that both see the same machine; prints the median of each.
# Needs Xvfb and xdotool.
# Usage: bench/window_start.sh [RUNS] [path/to/brevoli [path/to/other/brevoli]]
#        (default: 15 runs of build/default/src/brevoli)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-15}"
binaries=()
for binary in "${@:2}"; do binaries+=("$(realpath "$binary")"); done
[ ${#binaries[@]} -gt 0 ] || binaries=("$(realpath build/default/src/brevoli)")
work="$(mktemp -d)"
xvfb_pid=""
cleanup()
{
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: Xvfb picks a free number and writes it once it takes clients; it does
# not reset when the last client leaves, which would refuse the next program for a moment.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 </dev/null &
xvfb_pid=$!
read -r -u "$display_fd" display
exec {display_fd}>&-
export DISPLAY=":$display"

# The settings of this run live in the temporary folder.
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

printf 'int x;\n' >"$work/1.cpp"
touch -d '1 hour ago' "$work/1.cpp"
. bench/sources.sh
make_sources "$work" 2000000
files=(1.cpp)
for kind in "${source_kinds[@]}"; do files+=("$kind.cpp"); done
cat "$work"/*.cpp >/dev/null # in the page cache for every run alike

# Prints the milliseconds from the launch of $1 on the file $2 to its window mapped.
time_one()
{
  local start pid end
  start=$(date +%s%N)
  "$1" "$2" >/dev/null 2>"$work/stderr" </dev/null &
  pid=$!
  until xdotool search --onlyvisible --name ' - Brevoli$' >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "$1 ended before its window showed:" >&2
      cat "$work/stderr" >&2
      exit 1
    fi
    sleep 0.005
  done
  end=$(date +%s%N)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo $(((end - start) / 1000000))
}

median()
{
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for file in "${files[@]}"; do
  for i in "${!binaries[@]}"; do : >"$work/times.$i"; done
  time_one "${binaries[0]}" "$work/$file" >/dev/null # warm-up: libraries and fonts in the cache
  for ((run = 0; run < runs; ++run)); do
    for i in "${!binaries[@]}"; do time_one "${binaries[$i]}" "$work/$file" >>"$work/times.$i"; done
  done
  for i in "${!binaries[@]}"; do
    printf '%-7s %4s ms median of %s runs (min %s, max %s)  %s\n' "$file" \
      "$(median <"$work/times.$i")" "$runs" "$(sort -n "$work/times.$i" | head -1)" \
      "$(sort -n "$work/times.$i" | tail -1)" "${binaries[$i]}"
  done
done
