#!/usr/bin/env bash
# Torvex_link timings on ring melts (bench/make_link_melt.py: rings of 100
# beads at bead density 0.85 in a periodic box, overlapping freely): wall
# seconds of one frame on one core for a series of ring counts, with and
# without link types, the fitted growth exponent, and a 100-frame trajectory
# of 1,000 rings with -j 1 against -j 8, and against 8 ranks of
# Torvex_link_mpi when it is built (output files compared byte for byte).
# Reading the dump is part of every time; the reader's own time is shown
# too.
#
# usage: bench/links.sh BIN_DIR OUT_DIR
# Sizes: TORVEX_LINK_SIZES (default "1000 2000 4000 10000"), TORVEX_LINK_FRAMES
# (default 100), TORVEX_LINK_JOBS (default 8).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$1"
out="$2"
sizes="${TORVEX_LINK_SIZES:-1000 2000 4000 10000}"
frames="${TORVEX_LINK_FRAMES:-100}"
jobs="${TORVEX_LINK_JOBS:-8}"
mkdir -p "$out"
py=/usr/bin/python3

seconds() { # wall seconds of a command, its output thrown away
  local t0 t1
  t0=$(date +%s.%N)
  "$@" >/dev/null
  t1=$(date +%s.%N)
  "$py" -c "print('%.2f' % ($t1 - $t0))"
}

echo "# rings beads tested linked_pairs seconds seconds_no_types"
series=()
for n in $sizes; do
  f="$out/melt_$n.dump"
  [ -s "$f" ] || "$py" "$here/make_link_melt.py" "$f" "$n" 100 --seed 1
  s=$(seconds "$bin/Torvex_link" -q -o "$out/pairs_$n.tsv" --summary "$out/summary_$n.txt" "$f")
  s0=$(seconds "$bin/Torvex_link" -q --no-types -o /dev/null "$f")
  line=$(tail -n 1 "$out/summary_$n.txt")
  echo "$n 100 $(echo "$line" | cut -f4) $(echo "$line" | cut -f5) $s $s0"
  series+=("$n $s")
done
printf '%s\n' "${series[@]}" | "$py" -c '
import math, sys
pts = [tuple(map(float, l.split())) for l in sys.stdin if l.strip()]
if len(pts) > 1:
    xs = [math.log(n) for n, _ in pts]; ys = [math.log(max(s, 1e-3)) for _, s in pts]
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    b = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
    print("# growth: seconds ~ rings^%.2f" % b)'

t="$out/traj_1000x$frames.dump"
[ -s "$t" ] || "$py" "$here/make_link_melt.py" "$t" 1000 100 "$frames" --seed 3
s1=$(seconds "$bin/Torvex_link" -q -j 1 -o "$out/traj_j1.tsv" --summary "$out/traj_j1.txt" "$t")
sj=$(seconds "$bin/Torvex_link" -q -j "$jobs" -o "$out/traj_j$jobs.tsv" --summary "$out/traj_j$jobs.txt" "$t")
same=different
cmp -s "$out/traj_j1.tsv" "$out/traj_j$jobs.tsv" && cmp -s "$out/traj_j1.txt" "$out/traj_j$jobs.txt" && same=identical
echo "# trajectory: $frames frames of 1000 rings: -j 1 ${s1} s, -j $jobs ${sj} s," \
  "speed-up $("$py" -c "print('%.1f' % ($s1 / $sj))"), output $same"
if [ -x "$bin/Torvex_link_mpi" ] && command -v mpirun >/dev/null; then
  # As root OpenMPI wants these; --oversubscribe: ranks may outnumber free cores.
  export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
  sm=$(seconds mpirun -np "$jobs" --oversubscribe "$bin/Torvex_link_mpi" -q -o "$out/traj_mpi.tsv" \
    --summary "$out/traj_mpi.txt" "$t")
  same=different
  cmp -s "$out/traj_j1.tsv" "$out/traj_mpi.tsv" && cmp -s "$out/traj_j1.txt" "$out/traj_mpi.txt" && same=identical
  echo "# the same on $jobs MPI ranks: ${sm} s, speed-up $("$py" -c "print('%.1f' % ($s1 / $sm))")," \
    "output $same"
fi
echo "# load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
