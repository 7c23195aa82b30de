#!/usr/bin/env bash
# Whole-process `brevoli --pdf OUT.pdf FILE` side by side with `enscript -q -p OUT.ps FILE` on
# the same file, in paired runs (one of each, alternately), on 200,000 lines of libstdc++
# headers, on the generated source of bench/make_large_source.sh and on examples/demo.cpp: medians of each and the median of the pairs' ratios, the
# goals being 1.0 and 3.0. Then the PDF's size against `enscript -p - FILE | ps2pdf - OUT.pdf`
# and Brevoli's pages per second.
# Usage: bench/pdf_peer.sh [path/to/brevoli] [runs]   (default: build/default/src/brevoli, 21)
# Needs enscript, ghostscript (ps2pdf), poppler-utils (pdfinfo) and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
binary="$(realpath "${1:-build/default/src/brevoli}")"
runs="${2:-21}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The settings of this run live in the temporary folder, never in the user's.
export HOME="$work" XDG_CONFIG_HOME="$work/config"
unset XDG_CACHE_HOME
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# 200,000 lines of the C++ library's headers, in a fixed order.
headers="$(ls -d /usr/include/c++/* | sort -V | tail -1)"
find "$headers" -type f | LC_ALL=C sort | xargs cat 2>/dev/null | head -n 200000 > "$work/libstdcxx.cpp" || true
bench/make_large_source.sh "$work/generated.cpp" 200000
cp examples/demo.cpp "$work/demo.cpp"

for name in libstdcxx generated demo; do
  file="$work/$name.cpp"
  "$binary" --pdf "$work/$name.pdf" "$file"
  enscript -q -p - "$file" | ps2pdf - "$work/$name-enscript.pdf"
  pages=$(pdfinfo "$work/$name.pdf" | awk '/^Pages:/ {print $2}')
  epages=$(pdfinfo "$work/$name-enscript.pdf" | awk '/^Pages:/ {print $2}')
  printf '%s : %s lignes, %s octets\n' "$name.cpp" "$(wc -l < "$file")" "$(wc -c < "$file")"
  printf '  brevoli --pdf : %s pages, %s octets ; enscript | ps2pdf : %s pages, %s octets (rapport %s)\n' \
    "$pages" "$(wc -c < "$work/$name.pdf")" "$epages" "$(wc -c < "$work/$name-enscript.pdf")" \
    "$(python3 -c "print('%.2f' % ($(wc -c < "$work/$name.pdf") / $(wc -c < "$work/$name-enscript.pdf")))")"
  python3 - "$binary" "$file" "$work" "$runs" "$pages" <<'EOF'
import statistics, subprocess, sys, time
binary, source, work, runs, pages = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
commands = {
    "brevoli": [binary, "--pdf", work + "/out.pdf", source],
    "enscript": ["enscript", "-q", "-p", work + "/out.ps", source],
}
def once(argv):
    start = time.perf_counter()
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start
for argv in commands.values():
    once(argv)  # warm the caches
times = {name: [] for name in commands}
ratios = []
for _ in range(runs):
    b = once(commands["brevoli"])
    e = once(commands["enscript"])
    times["brevoli"].append(b)
    times["enscript"].append(e)
    ratios.append(b / e)
mb, me = statistics.median(times["brevoli"]), statistics.median(times["enscript"])
print("  %d paires : brevoli %.1f ms, enscript %.1f ms (médianes) ; rapport médian %.2f (%.2f à %.2f)"
      % (runs, mb * 1000, me * 1000, statistics.median(ratios), min(ratios), max(ratios)))
print("  brevoli : %.0f pages par seconde" % (pages / mb))
EOF
done
