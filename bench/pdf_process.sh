#!/usr/bin/env bash
# Times the whole `brevoli --pdf` process side by side with `enscript -p - FILE | ps2pdf -
# OUT.pdf`, and shows that memory stays flat in the number of pages (peak memory for the same
# file cut into more and more pages), on 200,000 lines of real code (bench/make_real_source.sh),
# then on the generated 6 MB source file.
# Usage: bench/pdf_process.sh [path/to/brevoli]   (default: build/default/src/brevoli)
set -euo pipefail
cd "$(dirname "$0")/.."
binary="$(realpath "${1:-build/default/src/brevoli}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

. bench/sources.sh
make_sources "$work" 200000

# The settings of this run live in the temporary folder, never in the user's.
export HOME="$work" XDG_CONFIG_HOME="$work/config"
unset XDG_CACHE_HOME
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

for kind in "${source_kinds[@]}"; do
  file="$work/$kind.cpp"
  printf '== %s : %s lignes, %s octets\n' "$kind" "$(wc -l < "$file")" "$(wc -c < "$file")"
  "$binary" --pdf "$work/brevoli.pdf" "$file" 2>/dev/null
  pages=$(pdfinfo "$work/brevoli.pdf" | awk '/^Pages:/ {print $2}')
  enscript -q -p - "$file" | ps2pdf - "$work/enscript.pdf"
  epages=$(pdfinfo "$work/enscript.pdf" | awk '/^Pages:/ {print $2}')
  printf 'brevoli : %s pages, %s octets ; enscript | ps2pdf : %s pages, %s octets\n' \
    "$pages" "$(wc -c < "$work/brevoli.pdf")" "$epages" "$(wc -c < "$work/enscript.pdf")"

  if command -v hyperfine >/dev/null; then
    hyperfine --warmup 1 --runs 5 --export-json "$work/times.json" \
      -n brevoli "$binary --pdf $work/brevoli.pdf $file" \
      -n enscript "enscript -q -p - $file | ps2pdf - $work/enscript.pdf"
    mean=$(python3 -c "import json,sys; print(json.load(open('$work/times.json'))['results'][0]['mean'])")
    python3 -c "print('brevoli : %.0f pages par seconde' % ($pages / $mean))"
  else
    time "$binary" --pdf "$work/brevoli.pdf" "$file"
    time (enscript -q -p - "$file" | ps2pdf - "$work/enscript.pdf")
  fi

  # Peak memory against the number of pages: the same file cut into more and more pages.
  for n in 1000 66 40; do
    /usr/bin/time -f "%M" -o "$work/rss" "$binary" --pdf "$work/part.pdf" --lines "$n" "$file" 2>/dev/null
    printf -- '--lines %4s : %5s pages, mémoire maximale %s Kio\n' "$n" \
      "$(pdfinfo "$work/part.pdf" | awk '/^Pages:/ {print $2}')" "$(cat "$work/rss")"
  done
done
