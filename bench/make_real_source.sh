#!/usr/bin/env bash
# Writes real code to $1: the libstdc++ headers of the machine concatenated in path order, their
# first 200,000 lines (6.3 MB on Debian 12, GNU style: tab-indented, long comments, strings),
# repeated up to $2 lines (default 200,000). Fails with a message when the headers are absent.
set -euo pipefail
lines=${2:-200000}
root=$(find /usr/include/c++ -mindepth 1 -maxdepth 1 -type d -name '[0-9]*' 2>/dev/null |
  sort -V | tail -n 1)
if [ -z "$root" ]; then
  echo "make_real_source: no libstdc++ headers under /usr/include/c++ (apt-get install g++)" >&2
  exit 1
fi
base=$(mktemp)
trap 'rm -f "$base"' EXIT
find "$root" -type f | LC_ALL=C sort | xargs cat 2>/dev/null | head -n 200000 >"$base" || true
: >"$1"
while [ "$lines" -gt 0 ]; do
  head -n "$lines" "$base" >>"$1"
  lines=$((lines - 200000))
done
# Dated back, as a user's sources are: a file changed in the last seconds is read, not mapped.
touch -d '1 hour ago' "$1"
