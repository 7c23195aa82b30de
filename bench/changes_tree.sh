#!/usr/bin/env bash
# Times, side by side in one hyperfine run, the whole process of `brevoli --pdf` over the C
# sources of a real project's git clone (its src/*.c and src/*.h), the same with
# `--changed-since HEAD~N` (the work tree compared with N commits back), and the same files
# printed with `--changes HEAD~N..HEAD` (read from the repository), and prints the ratios of the
# medians (the goals: at most 1.2 and 1.5).
# Usage: bench/changes_tree.sh TREE [path/to/brevoli] [N]
#   TREE: a clone whose src/ holds the sources, at the commit to print (a redis clone: 175 files,
#   160,000 lines); brevoli defaults to build/default/src/brevoli, N to 50.
set -euo pipefail
cd "$(dirname "$0")/.."
tree="$(realpath "${1:?a git clone with its sources in src/}")"
binary="$(realpath "${2:-build/default/src/brevoli}")"
back="${3:-50}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The settings and the faces' record of this run live in the temporary folder, never in the user's.
export HOME="$work" XDG_CONFIG_HOME="$work/config"
unset XDG_CACHE_HOME
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

cd "$tree"
mapfile -t sources < <(ls src/*.c src/*.h)
printf '%s fichiers, %s lignes ; %s, comparé à HEAD~%s\n' "${#sources[@]}" \
  "$(cat "${sources[@]}" | wc -l)" "$(git rev-parse --short HEAD)" "$back"
"$binary" --pdf "$work/all.pdf" "${sources[@]}"
"$binary" --pdf "$work/since.pdf" --changed-since "HEAD~$back" "${sources[@]}" || true
"$binary" --pdf "$work/range.pdf" --changes "HEAD~$back..HEAD" "${sources[@]}" || true
pages() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ {print $2}'; }
printf 'pages : %s sans, %s avec --changed-since, %s avec --changes\n' \
  "$(pages "$work/all.pdf")" "$(pages "$work/since.pdf")" "$(pages "$work/range.pdf")"

hyperfine -N --warmup 3 --runs 30 --export-json "$work/times.json" \
  -n pdf "$binary --pdf $work/all.pdf ${sources[*]}" \
  -n changed-since "$binary --pdf $work/since.pdf --changed-since HEAD~$back ${sources[*]}" \
  -n changes "$binary --pdf $work/range.pdf --changes HEAD~$back..HEAD ${sources[*]}"
python3 - "$work/times.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
plain, since, changes = (r["median"] for r in results)
print("médianes : --pdf %.1f ms, --changed-since %.1f ms (%.2f ×), --changes %.1f ms (%.2f ×)" %
      (plain * 1000, since * 1000, since / plain, changes * 1000, changes / plain))
PY
