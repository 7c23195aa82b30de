#!/usr/bin/env bash
# Compares two builds of Brevoli over every file of a folder (/usr/include by default): the
# summary, and the text export with line numbers, wrapped rows and tab stops of 4 and 8, byte
# for byte, with the exit status and the messages (the clock pinned with faketime). The files go
# in batches of 50 to a run.
# Usage: scripts/compare-all-headers.sh OLD_PROGRAM NEW_PROGRAM [FOLDER]
# Prints one line per batch and output that differs and ends with status 1 when any does.
set -euo pipefail
old=$(readlink -f "$1")
new=$(readlink -f "$2")
folder=${3:-/usr/include}
command -v faketime >/dev/null || { echo "faketime is needed (apt-get install faketime)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
export WORK=$work OLD=$old NEW=$new

compare_batch() { # list-file
  local list=$1 name options status=0
  name=$(basename "$list")
  local -a files
  mapfile -t files <"$list"
  for options in "--summary" "--text - --line-numbers" "--text - --wrap --line-numbers" \
    "--text - --wrap --tab-width 8"; do
    for side in old new; do
      local program=$OLD
      [ "$side" = new ] && program=$NEW
      # shellcheck disable=SC2086 # the options are words
      # The same settings, locale and instant for both: the headers print the date.
      env -i PATH=/usr/bin:/bin HOME="$WORK/home" LANG=C.UTF-8 TZ=UTC \
        faketime -f '2026-12-18 09:36:28' "$program" $options -- "${files[@]}" >"$WORK/$name.$side.out" 2>"$WORK/$name.$side.err" &&
        echo 0 >>"$WORK/$name.$side.out" || echo "status $?" >>"$WORK/$name.$side.out"
    done
    if ! cmp -s "$WORK/$name.old.out" "$WORK/$name.new.out" ||
      ! cmp -s "$WORK/$name.old.err" "$WORK/$name.new.err"; then
      echo "differs: $options over $(head -n 1 "$list") … ($(wc -l <"$list") files)"
      status=1
    fi
  done
  rm -f "$WORK/$name".*
  return $status
}
export -f compare_batch

find "$folder" -type f | LC_ALL=C sort | split -l 50 - "$work/batch."
total=$(find "$folder" -type f | wc -l)
SECONDS=0
if find "$work" -name 'batch.*' -print0 | xargs -0 -n 1 -P 4 bash -c 'compare_batch "$1"' _; then
  echo "compare-all-headers: $total files of $folder, 0 differences ($SECONDS s)"
else
  echo "compare-all-headers: $total files of $folder: differences above ($SECONDS s)"
  exit 1
fi
