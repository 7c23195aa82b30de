#!/usr/bin/env bash
# Checks that every C++ source (src, tests, bench, fuzz, res; not the fixtures and seed files
# of tests/data and fuzz/corpus, which are inputs) is formatted as the committed
# .clang-format says, with Debian's clang-format 14: another version may format differently.
# Lists each file that is not, with the first places that differ, and fails.
# To format a file: clang-format-14 -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || true)
if [ -z "$format" ]; then
  echo "check-format: clang-format-14 is missing (scripts/install-deps.sh test)" >&2
  exit 1
fi
mapfile -t files < <(find src tests bench fuzz res -type f \( -name '*.cpp' -o -name '*.h' \) \
  -not -path 'tests/data/*' -not -path 'fuzz/corpus/*' | sort)
if "$format" --dry-run --Werror "${files[@]}" >/dev/null 2>&1; then
  echo "check-format: ${#files[@]} files formatted"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  "$format" --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "check-format: ${#bad[@]} of ${#files[@]} files are not formatted (clang-format-14 -i FILE):" >&2
  for f in "${bad[@]}"; do
    echo "  $f" >&2
    "$format" --dry-run --Werror "$f" 2>&1 | head -6 >&2 || true
  done
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
