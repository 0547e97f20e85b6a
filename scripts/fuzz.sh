#!/usr/bin/env bash
# fuzz.sh [SECONDS [PARALLEL]]: builds the libFuzzer targets of fuzz/ with
# clang under AddressSanitizer + UBSan (in build-fuzz/, installing clang if
# it is missing) and runs each for SECONDS (default 60), PARALLEL targets at
# a time (default 1, one core each), on its seed corpus
# fuzz/corpus/<target> (which includes the regression inputs of earlier
# findings). New inputs go to build-fuzz/corpus; a crash is saved as
# build-fuzz/findings/<target>-crash-* and makes the script fail: copy it
# into fuzz/corpus/<target>/ once it is mended.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_EACH="${1:-60}"
PARALLEL="${2:-1}"
JOBS="$(nproc 2>/dev/null || echo 2)"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "installing: clang"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq clang
fi

BUILD="$ROOT/build-fuzz"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTORVEX_FUZZ=ON >/dev/null
targets=()
for src in "$ROOT"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
if ! cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]}" >"$BUILD/build.log" 2>&1; then
  tail -40 "$BUILD/build.log"
  exit 1
fi

mkdir -p "$BUILD/findings"
# The targets' scratch files go to a folder of this run under $TMPDIR,
# removed at the end: nothing else there is touched.
scratch="$(mktemp -d "${TMPDIR:-/tmp}/torvex_fuzzrun.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
# One target: its log and, on success, its last status line (runs, cov, ft).
fuzz_one() {
  local t="$1" name="${1#fuzz_}"
  local work="$BUILD/corpus/$name"
  mkdir -p "$work"
  # Refusals print framed messages and the programs talk on stdout: both
  # are closed; leaks of refused calls are expected (they end the process
  # in a real run).
  if "$BUILD/bin/$t" -max_total_time="$SECONDS_EACH" -close_fd_mask=3 -detect_leaks=0 \
    -rss_limit_mb=3072 -timeout=20 -artifact_prefix="$BUILD/findings/$name-" \
    "$work" "$ROOT/fuzz/corpus/$name" >"$BUILD/findings/$name.log" 2>&1; then
    echo "fuzz $name: $(grep -E '^#[0-9]+' "$BUILD/findings/$name.log" | tail -1) / $(grep -E '^Done' "$BUILD/findings/$name.log" | tail -1)"
  else
    echo "fuzz $name: FAILED, see $BUILD/findings/$name.log"
    tail -40 "$BUILD/findings/$name.log"
    return 1
  fi
}

status=0
pids=()
for t in "${targets[@]}"; do
  fuzz_one "$t" &
  pids+=("$!")
  if [ "${#pids[@]}" -ge "$PARALLEL" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit "$status"
