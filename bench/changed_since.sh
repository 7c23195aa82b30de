#!/usr/bin/env bash
# Times `brevoli --pdf OUT --changed-since REV` over a tree's sources side by side with the same
# `--pdf` without it, and prints the ratio of the medians (the goal: at most 1.5). Real code
# first: the C sources of a clone of redis (src/*.c and src/*.h), copied to a temporary folder
# at the fixed commit 4f8cdc2a1 with REV 20 commits before it; then this repository's own src/,
# REV defaulting to the commit 20 commits back (the root when the history is shorter). Without
# a redis clone the real tree is left out, with a message.
# Usage: bench/changed_since.sh [path/to/brevoli] [REV] [path/to/redis-clone]
#        (default: build/default/src/brevoli; the clone also from BREVOLI_BENCH_REDIS)
set -euo pipefail
cd "$(dirname "$0")/.."
binary="$(realpath "${1:-build/default/src/brevoli}")"
revision="${2:-}"
redis="${3:-${BREVOLI_BENCH_REDIS:-}}"
if [ -z "$revision" ]; then
  revision=$(git rev-parse --verify -q HEAD~20 || git rev-list --max-parents=0 HEAD | tail -1)
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The settings and the faces' record of this run live in the temporary folder, never in the user's.
export HOME="$work" XDG_CONFIG_HOME="$work/config"
unset XDG_CACHE_HOME
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# Times the tree in the current folder: its files matching the patterns $2…, against revision $1.
time_tree() {
  local rev=$1
  shift
  local -a sources
  mapfile -t sources < <(git ls-files "$@")
  printf '%s fichiers, %s lignes ; révision %s\n' "${#sources[@]}" "$(cat "${sources[@]}" | wc -l)" \
    "$(git rev-parse --short "$rev")"
  "$binary" --pdf "$work/all.pdf" "${sources[@]}"
  "$binary" --pdf "$work/changed.pdf" --changed-since "$rev" "${sources[@]}" || true
  printf 'pages : %s sans, %s avec --changed-since\n' \
    "$(pdfinfo "$work/all.pdf" | awk '/^Pages:/ {print $2}')" \
    "$(pdfinfo "$work/changed.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')"

  hyperfine --warmup 2 --runs 15 --export-json "$work/times.json" \
    -n pdf "$binary --pdf $work/all.pdf ${sources[*]}" \
    -n changed-since "$binary --pdf $work/changed.pdf --changed-since $rev ${sources[*]}"
  python3 - "$work/times.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
plain, changed = (r["median"] for r in results)
print("médianes : --pdf %.1f ms, --changed-since %.1f ms, rapport %.2f" %
      (plain * 1000, changed * 1000, changed / plain))
PY
}

if [ -n "$redis" ] && git -C "$redis" cat-file -e 4f8cdc2a1^{commit} 2>/dev/null; then
  echo "== redis (src/*.c, src/*.h)"
  git clone -q --shared --no-checkout "$redis" "$work/redis"
  git -C "$work/redis" checkout -q 4f8cdc2a1
  (cd "$work/redis" && time_tree 4f8cdc2a1~20 'src/*.c' 'src/*.h')
else
  echo "(redis left out: give a clone of redis that holds commit 4f8cdc2a1)" >&2
fi
echo "== src/ of this repository"
time_tree "$revision" 'src/*.cpp' 'src/*.h'
