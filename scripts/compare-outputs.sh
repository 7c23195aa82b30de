#!/usr/bin/env bash
# Compares the outputs of two builds of Brevoli byte for byte: the summary, the text export and
# the PDF (the clock pinned with faketime) over the fixtures, the demo and a spread sample of
# the headers under /usr/include, in a dozen option sets, and --changed-since over a throw-away
# repository made of some of those headers with lines changed, added and removed.
# Usage: scripts/compare-outputs.sh OLD_PROGRAM NEW_PROGRAM [HEADERS]   (HEADERS: 500)
# Prints one line per output that differs and ends with status 1 when any does.
set -euo pipefail
old=$(readlink -f "$1")
new=$(readlink -f "$2")
count=${3:-500}
root=$(cd "$(dirname "$0")/.." && pwd)
command -v faketime >/dev/null || { echo "faketime is needed (apt-get install faketime)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/old" "$work/new"
# Both programs run with the same empty settings, home, locale and instant.
run() {
  local program=$1
  shift
  env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 TZ=UTC \
    faketime -f '2026-12-18 09:36:28' "$program" "$@"
}

# The sample: the fixtures and the demo, then every n-th header of /usr/include.
mapfile -t fixtures < <(find "$root/tests/data" "$root/examples" -type f \
  \( -name '*.c' -o -name '*.cpp' -o -name '*.h' -o -name '*.txt' \) | LC_ALL=C sort)
mapfile -t all < <(find /usr/include -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.tcc' \) \
  -size -400k | LC_ALL=C sort)
step=$(( ${#all[@]} / count ))
[ "$step" -ge 1 ] || step=1
headers=()
for ((i = 0; i < ${#all[@]} && ${#headers[@]} < count; i += step)); do headers+=("${all[i]}"); done
files=("${fixtures[@]}" "${headers[@]}")

option_sets=(
  ""
  "--line-numbers"
  "--wrap --line-numbers"
  "--wrap --tab-width 8"
  "--emphasis bold"
  "--emphasis color --line-numbers --wrap"
  "--sheets 2 --font-size 8"
  "--sheets 2 --font-size 12 --wrap"
  "--landscape --binding inside"
  "--breaks 1 --lines 60 --no-header"
  "--breaks 3 --no-footer --binding left --paper letter"
  "--omit-unmodified --toc"
  "--toc --pages 2-4,9-"
  "--font-size 6 --lines 100 --breaks 0"
)

differences=0
compare() { # name
  if ! cmp -s "$work/old/$1" "$work/new/$1"; then
    echo "differs: $1"
    differences=$((differences + 1))
  fi
}

# Runs one job through both programs: summary, text and PDF, into files named after nJob.
job() { # name options files...
  local name=$1 opts=$2
  shift 2
  local side program
  for side in old new; do
    program=$old
    [ "$side" = new ] && program=$new
    # shellcheck disable=SC2086
    run "$program" --summary $opts "$@" >"$work/$side/$name.summary" 2>&1 || true
    # shellcheck disable=SC2086
    run "$program" --text "$work/$side/$name.txt" $opts "$@" >"$work/$side/$name.txt.err" 2>&1 || true
    # shellcheck disable=SC2086
    run "$program" --pdf "$work/$side/$name.pdf" $opts "$@" >"$work/$side/$name.pdf.err" 2>&1 || true
  done
  local ext
  for ext in summary txt txt.err pdf pdf.err; do
    [ -e "$work/old/$name.$ext" ] || [ -e "$work/new/$name.$ext" ] || continue
    compare "$name.$ext"
  done
}

batch=25
jobs_run=0
for ((s = 0; s < ${#option_sets[@]}; ++s)); do
  for ((f = 0; f < ${#files[@]}; f += batch)); do
    job "set$s-files$f" "${option_sets[s]}" "${files[@]:f:batch}"
    jobs_run=$((jobs_run + 1))
  done
done

# --changed-since: a repository of some headers, committed, then changed in the work tree.
repo="$work/repo"
mkdir -p "$repo"
git -C "$repo" init -q
git -C "$repo" config user.email a@b
git -C "$repo" config user.name t
changed=()
for ((i = 0; i < ${#headers[@]}; i += 8)); do
  name="f$i.h"
  cp "${headers[i]}" "$repo/$name"
  changed+=("$repo/$name")
done
git -C "$repo" add -A
git -C "$repo" commit -qm base
for path in "${changed[@]}"; do
  # A line changed, a line removed, two lines added (one of them long), in every file.
  awk 'NR % 37 == 5 { print $0 " /* changed */"; next }
       NR % 53 == 11 { next }
       NR % 61 == 17 { print; print ""; print "int added_" NR " = 0; /* a long line that runs past the edge of the paper, so that it wraps over two rows or more */"; next }
       { print }' "$path" >"$path.new"
  mv "$path.new" "$path"
done
for ((s = 0; s < ${#option_sets[@]}; ++s)); do
  for ((f = 0; f < ${#changed[@]}; f += batch)); do
    # shellcheck disable=SC2086
    job "changes$s-files$f" "--changed-since HEAD ${option_sets[s]}" "${changed[@]:f:batch}"
    jobs_run=$((jobs_run + 1))
  done
done

echo "${#files[@]} files and ${#changed[@]} changed files, ${#option_sets[@]} option sets," \
  "$jobs_run jobs of summary, text and PDF each: $differences outputs differ"
[ "$differences" -eq 0 ]
