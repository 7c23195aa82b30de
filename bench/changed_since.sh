#!/usr/bin/env bash
# Times `brevoli --pdf OUT --changed-since REV` over every source of src/ side by side with the
# same `--pdf` without it, on this repository's own history, and prints the ratio of the medians
# (the goal: at most 1.5). REV defaults to the commit 20 commits back (the root when the history
# is shorter).
# Usage: bench/changed_since.sh [path/to/brevoli] [REV]   (default: build/default/src/brevoli)
set -euo pipefail
cd "$(dirname "$0")/.."
binary="$(realpath "${1:-build/default/src/brevoli}")"
revision="${2:-}"
if [ -z "$revision" ]; then
  revision=$(git rev-parse --verify -q HEAD~20 || git rev-list --max-parents=0 HEAD | tail -1)
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The settings and the faces' record of this run live in the temporary folder, never in the user's.
export HOME="$work" XDG_CONFIG_HOME="$work/config"
unset XDG_CACHE_HOME
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

mapfile -t sources < <(git ls-files 'src/*.cpp' 'src/*.h')
printf '%s fichiers, %s lignes ; révision %s\n' "${#sources[@]}" "$(cat "${sources[@]}" | wc -l)" \
  "$(git rev-parse --short "$revision")"
"$binary" --pdf "$work/all.pdf" "${sources[@]}"
"$binary" --pdf "$work/changed.pdf" --changed-since "$revision" "${sources[@]}" || true
printf 'pages : %s sans, %s avec --changed-since\n' \
  "$(pdfinfo "$work/all.pdf" | awk '/^Pages:/ {print $2}')" \
  "$(pdfinfo "$work/changed.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')"

hyperfine --warmup 2 --runs 15 --export-json "$work/times.json" \
  -n pdf "$binary --pdf $work/all.pdf ${sources[*]}" \
  -n changed-since "$binary --pdf $work/changed.pdf --changed-since $revision ${sources[*]}"
python3 - "$work/times.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
plain, changed = (r["median"] for r in results)
print("médianes : --pdf %.1f ms, --changed-since %.1f ms, rapport %.2f" %
      (plain * 1000, changed * 1000, changed / plain))
PY
