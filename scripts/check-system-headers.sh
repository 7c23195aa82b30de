#!/usr/bin/env bash
# Run by hand: exports with `brevoli --pdf` and `brevoli --text`, in the default layout (A4,
# 66 lines, header and footer), every file of a folder (/usr/include by default) that holds a
# byte above 0x7F, and checks in each PDF that every line of the text export keeps its row (the
# property of tests/pdf/PdfLinePlacement_test.cpp, read by the same reader of the PDF). Reports
# how many files hold a character that the listing's simple font cannot draw (UTF-8 outside
# Windows-1252, or the bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xA0, 0xAD) and how many of those keep
# every line on its row; fails when one does not.
#   scripts/check-system-headers.sh [FOLDER] [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-/usr/include}
build=$(realpath "${2:-build/default}")
for program in "$build/src/brevoli" "$build/tests/brevoli_pdf_tests"; do
  if [ ! -x "$program" ]; then
    echo "check-system-headers: $program is missing (cmake --build --preset default)" >&2
    exit 1
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A home of its own: the exports read the default layout, never the user's settings.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" BREVOLI="$build/src/brevoli"
mkdir -p "$HOME" "$work/out"

export_one() {
  local source=$1 name
  name=$(printf '%s' "$source" | md5sum | cut -c1-16)
  if "$BREVOLI" --pdf "$OUT/$name.pdf" -- "$source" 2>"$OUT/$name.err" &&
    "$BREVOLI" --text "$OUT/$name.txt" -- "$source" 2>>"$OUT/$name.err"; then
    printf '%s\t%s\t%s\n' "$source" "$OUT/$name.pdf" "$OUT/$name.txt" >"$OUT/$name.entry"
  else
    echo "check-system-headers: $source not exported: $(cat "$OUT/$name.err")" >&2
  fi
}
export -f export_one
export OUT="$work/out"

SECONDS=0
LC_ALL=C grep -rlZP '[\x80-\xFF]' "$folder" 2>/dev/null |
  xargs -0 -r -n 1 -P "$(nproc)" bash -c 'export_one "$1"' _ || true
cat "$work"/out/*.entry >"$work/list" 2>/dev/null || : >"$work/list"
echo "check-system-headers: $(wc -l <"$work/list") files of $folder with a byte above 0x7F exported in $SECONDS s"
BREVOLI_PLACEMENT_LIST="$work/list" "$build/tests/brevoli_pdf_tests" --gtest_also_run_disabled_tests \
  --gtest_filter='PdfLinePlacement.DISABLED_ExportsNamedInTheEnvironment' --gtest_brief=1
