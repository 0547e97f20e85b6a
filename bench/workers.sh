#!/usr/bin/env bash
# Speed-up of -j and of the MPI program on MD-like frames (300-bead rings with
# a loose trefoil, bench/make_md_frames.py): wall time, speed-up and
# efficiency against -j 1, peak resident memory of the largest process, and
# whether the result file is byte-identical to that of -j 1.
#
# usage: bench/workers.sh [FRAMES] [BIN_DIR]    (defaults: 200, build/bin)
# Worker counts: -j 1 2 4 8 and all cores; mpirun -np 2 4 8 when the
# *_mpi programs and mpirun exist. Other load on the machine shows in the
# numbers: run it on an otherwise idle machine for the real speed-up.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
frames="${1:-200}"
bin="$(cd "${2:-$root/build/bin}" && pwd)"
cores="$(nproc)"
work="$(mktemp -d /tmp/torvex_workers_bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/make_md_frames.py" "$frames" 300 2024 "$work/frames.dat"
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1

# run LABEL N COMMAND...: one timed run in a fresh directory.
base=""
run() {
  local label="$1" n="$2"; shift 2
  local d="$work/$label$n"
  mkdir -p "$d" && cp "$work/frames.dat" "$d/"
  (cd "$d" && /usr/bin/time -f "%e %M" -o time.txt "$@" -b -r 7 frames.dat > /dev/null 2> err.txt)
  read -r wall rss < "$d/time.txt"
  sed 2d "$d/BU__frames.dat" > "$d/result.txt"
  [ -n "$base" ] || base="$wall"
  local same=no
  cmp -s "$d/result.txt" "$work/j1/result.txt" && same=yes
  awk -v l="$label" -v n="$n" -v w="$wall" -v b="$base" -v r="$rss" -v s="$same" \
    'BEGIN { printf "| %-7s | %3d | %8.1f | %6.2f | %5.0f %% | %7.1f | %-9s |\n", l, n, w, b / w, 100 * b / w / n, r / 1024, s }'
}

echo "$frames frames of a 300-bead ring, Torvex_ring -b -r 7, $cores cores"
echo "| mode    |   N | wall (s) | speed-up | efficiency | peak RSS (MB) | same as -j 1 |"
echo "|---|---|---|---|---|---|---|"
mkdir -p "$work/j1"
run j 1 "$bin/Torvex_ring" -j 1
for n in 2 4 8 "$cores"; do run j "$n" "$bin/Torvex_ring" -j "$n"; done
if [ -x "$bin/Torvex_ring_mpi" ] && command -v mpirun > /dev/null; then
  for n in 2 4 8; do
    run mpirun "$n" mpirun -np "$n" --oversubscribe "$bin/Torvex_ring_mpi"
  done
fi
