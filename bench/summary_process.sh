#!/usr/bin/env bash
# Times the whole `brevoli --summary` process on a generated 200,000-line, 6 MB source file.
# Usage: bench/summary_process.sh [path/to/brevoli]   (default: build/default/src/brevoli)
set -euo pipefail
cd "$(dirname "$0")/.."
binary="${1:-build/default/src/brevoli}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# 200,000 lines of about 30 bytes: code, comments, blank lines, banners and some markers.
awk 'BEGIN {
  for (i = 0; i < 200000; ++i) {
    k = i % 20
    if (k == 0)       print "/**** Bloc " i " ****************/"
    else if (k == 5)  print ""
    else if (k == 9)  print "// commentaire de la ligne " i
    else if (k == 13) print "\tvaleur[" i "] = calcul(" i ", x);   "
    else if (i % 1999 == 0) print "////"
    else              print "    int var" i " = " i " * 3;"
  }
}' > "$work/grand.cpp"
printf 'Fichier : %s lignes, %s octets\n' "$(wc -l < "$work/grand.cpp")" "$(wc -c < "$work/grand.cpp")"

# The settings of this run live in the temporary folder, never in the user's.
export HOME="$work" XDG_CONFIG_HOME="$work/config"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
"$binary" --summary "$work/grand.cpp"
if command -v hyperfine >/dev/null; then
  hyperfine --warmup 3 --runs 30 -N "$binary --summary $work/grand.cpp"
else
  time (for i in $(seq 10); do "$binary" --summary "$work/grand.cpp" >/dev/null; done)
fi
