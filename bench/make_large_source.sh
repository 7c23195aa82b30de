#!/usr/bin/env bash
# Writes the large benchmark source to $1: 200,000 lines of about 30 bytes (6 MB) of code,
# comments, blank lines, banners and some "////" markers. Optional $2: the number of lines.
set -euo pipefail
awk -v n="${2:-200000}" 'BEGIN {
  for (i = 0; i < n; ++i) {
    k = i % 20
    if (k == 0)       print "/**** Bloc " i " ****************/"
    else if (k == 5)  print ""
    else if (k == 9)  print "// commentaire de la ligne " i
    else if (k == 13) print "\tvaleur[" i "] = calcul(" i ", x);   "
    else if (i % 1999 == 0) print "////"
    else              print "    int var" i " = " i " * 3;"
  }
}' > "$1"
# Dated back, as a user's sources are: a file changed in the last seconds is read, not mapped.
touch -d '1 hour ago' "$1"
