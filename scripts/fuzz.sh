#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz": clang, libFuzzer, address and undefined-behaviour
# sanitizers) and runs each one for a bounded time over its seed corpus.
# Usage: scripts/fuzz.sh [seconds per target, default 60] [target name ...]
# Fails when a target finds an input that crashes, hangs, leaks, exhausts memory or breaks an
# invariant; the input is kept under build/fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do
    stem=$(basename "$f" _fuzz.cpp)
    targets+=("${stem,,}")
  done
fi

# Seeds that every target reads: the bundled examples and the test fixtures, when present.
shared_seeds=()
for d in examples tests/data; do
  [ -d "$d" ] && shared_seeds+=("$d")
done

report=build/fuzz/report.txt
printf '%-10s %8s %12s %10s %8s %s\n' target seconds executions exec/s rss_mb result >"$report"
failed=0
for t in "${targets[@]}"; do
  exe="build/fuzz/fuzz/brevoli_fuzz_$t"
  work="build/fuzz/corpus/$t"       # grows with what the runs find; never committed
  findings="build/fuzz/findings/$t"
  mkdir -p "$work" "$findings" "fuzz/corpus/$t"
  log="build/fuzz/$t.log"
  echo "== fuzz $t: ${seconds}s"
  status=0
  "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$findings/" \
    "$work" "fuzz/corpus/$t" "${shared_seeds[@]}" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)
  rate=$(( ${runs:-0} / (seconds > 0 ? seconds : 1) ))
  result=ok
  if [ "$status" -ne 0 ]; then
    result="FINDING (exit $status), see $log and $findings/"
    failed=1
    grep -E 'ERROR|broken invariant|SUMMARY|Test unit written' "$log" | head -20 || true
  fi
  printf '%-10s %8s %12s %10s %8s %s\n' "$t" "$seconds" "${runs:-?}" "$rate" "${rss:-?}" "$result" \
    >>"$report"
  tail -1 "$report"
done
echo "== fuzz report ($report)"
cat "$report"
exit "$failed"
