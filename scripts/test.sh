#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: once in the
# optimised build and once under AddressSanitizer + UndefinedBehaviorSanitizer;
# in between, the short seed-invariance soak (bench/soak/run.sh --short).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

torvex_install

# The tests' scratch files go to a folder of this run under $TMPDIR (default
# /tmp), removed at the end; other runs' files there are left alone.
scratch="$(mktemp -d "${TMPDIR:-/tmp}/torvex_test.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

torvex_build build -DCMAKE_BUILD_TYPE=Release
ctest --test-dir "$TORVEX_ROOT/build" --output-on-failure -j "$TORVEX_JOBS"
# Seed-invariance soak, short version (about a minute): fails on any finding.
"$TORVEX_ROOT/bench/soak/run.sh" --short --build "$TORVEX_ROOT/build"

torvex_build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVEX_SANITIZE=ON
ctest --test-dir "$TORVEX_ROOT/build-asan" --output-on-failure -j "$TORVEX_JOBS"

# The library from many threads at once under ThreadSanitizer: the API's
# thread tests only (the rest of the suite runs on one thread).
cmake -S "$TORVEX_ROOT" -B "$TORVEX_ROOT/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTORVEX_TSAN=ON >/dev/null
cmake --build "$TORVEX_ROOT/build-tsan" -j "$TORVEX_JOBS" --target test_torvex_threads
TSAN_OPTIONS="halt_on_error=1" "$TORVEX_ROOT/build-tsan/bin/test_torvex_threads"

# The fuzz targets, a few seconds each over their corpus (seeds and the
# regression inputs of earlier findings), when clang is there.
if command -v clang++ >/dev/null 2>&1; then
  "$TORVEX_ROOT/scripts/fuzz.sh" 3
fi

if command -v clang-format >/dev/null 2>&1; then
  "$TORVEX_ROOT/scripts/format.sh" --check
fi
