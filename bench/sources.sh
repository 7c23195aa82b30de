# Sourced by the bench scripts: the files they time, real code first.
# make_sources DIR LINES writes DIR/real.cpp (the libstdc++ headers, bench/make_real_source.sh)
# and DIR/generated.cpp (bench/make_large_source.sh) of LINES lines each, and sets the array
# source_kinds to the kinds made: "real generated", or "generated" alone, with a message, on a
# machine without the headers.
make_sources() {
  local dir=$1 lines=$2 bench
  bench=$(dirname "${BASH_SOURCE[0]}")
  source_kinds=()
  if "$bench/make_real_source.sh" "$dir/real.cpp" "$lines"; then
    source_kinds+=(real)
  else
    echo "(real code left out: no libstdc++ headers)" >&2
  fi
  "$bench/make_large_source.sh" "$dir/generated.cpp" "$lines"
  source_kinds+=(generated)
}
