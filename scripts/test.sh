#!/usr/bin/env bash
# Checks the formatting of the sources and the arrows between the libraries, then builds Brevoli and runs every test, builds its
# Debian package and tries it in a fresh Debian root, and builds the core for Windows and runs
# its tests under wine.
# Then builds again with the address and undefined-behaviour sanitizers and runs every test
# under them, and runs each fuzz target for a minute. Any failure or finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/check-format.sh
scripts/check-layers.sh
cmake --preset default
cmake --build --preset default
ctest --preset default
# The end-to-end print test starts a scheduler and adds a queue to this machine: asked by label.
ctest --preset default -C print-queue -L print-queue
# --print through a scheduler that the suite starts on its own socket: asked by label too.
ctest --preset default -C batch-print -L batch-print

# The Debian package, installed and run in a throw-away Debian 12 root.
scripts/package-test.sh build/default

# The core and its tests built for 64-bit Windows (mingw-w64), run under wine64.
cmake --preset mingw
cmake --build --preset mingw
ctest --preset mingw

# Sanitized run, window tests included (offscreen). LeakSanitizer stays on: the whole suite
# runs clean with it. A leak inside a system library that we cannot fix is listed, with the
# reason, in scripts/lsan-suppressions.txt, rather than switching leak detection off.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
cmake --preset asan
cmake --build --preset asan
ctest --preset asan

# The fuzz targets run with the sanitizers' own defaults, as scripts/fuzz.sh does alone.
env -u ASAN_OPTIONS -u UBSAN_OPTIONS -u LSAN_OPTIONS scripts/fuzz.sh "${BREVOLI_FUZZ_SECONDS:-60}"
