#!/usr/bin/env bash
# Builds Brevoli and runs every test.
# Then builds again with the address and undefined-behaviour sanitizers and runs every test
# under them, and runs each fuzz target for a minute. Any failure or finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake --preset default
cmake --build --preset default
ctest --preset default

# Sanitized run. Leak detection is off: Qt, fontconfig and the platform plugins keep
# process-lifetime allocations that LeakSanitizer reports as leaks at exit; leaks in the core
# are still caught by the fuzz targets, which run with leak detection on.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake --preset asan
cmake --build --preset asan
ctest --preset asan

scripts/fuzz.sh "${BREVOLI_FUZZ_SECONDS:-60}"
