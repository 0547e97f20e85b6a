#!/usr/bin/env bash
# arc_streams.sh [BEADS] [THREADS]: one compact random walk of BEADS beads
# (default 4000) closed into a ring, searched bottom-up by Torvex_ring:
# today's default (-b), then -b --arc-streams with --threads 1, 4 and
# THREADS (default: every core). Prints the wall time of each, the speed-ups,
# and whether the --arc-streams result files are identical for every thread
# count.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${TORVEX_BIN:-$ROOT/build/bin}"
N="${1:-4000}"
T="${2:-$(nproc)}"
work="$(mktemp -d "${TMPDIR:-/tmp}/torvex_arcs.XXXXXX")"
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$N" > "$work/walk.dat" <<'PY'
import sys
import numpy as np
n = int(sys.argv[1])
rng = np.random.default_rng(7)
steps = rng.normal(size=(n, 3))
steps /= np.linalg.norm(steps, axis=1)[:, None]
steps -= steps.mean(axis=0)  # a closed walk: compact, knotted
x = np.vstack([np.zeros(3), np.cumsum(steps, axis=0)])  # the last bead is the first again
x[-1] = x[0]
print(n + 1)
for p in x:
    print("%.6f %.6f %.6f" % tuple(p))
PY
run() { # name options...
  local name="$1"; shift
  local t0 t1
  t0=$(date +%s.%N)
  "$BIN/Torvex_ring" -q -b -r 1 --outdir "$work/$name" "$@" "$work/walk.dat" 2>/dev/null
  t1=$(date +%s.%N)
  echo "$name $(echo "$t1 - $t0" | bc)"
}
{
  run default
  run streams_1 --arc-streams --threads 1
  run streams_4 --arc-streams --threads 4
  run "streams_$T" --arc-streams --threads "$T"
} | tee "$work/times"
awk 'NR == 1 { d = $2 } $1 == "streams_1" { s = $2 } { t[$1] = $2 }
     END { for (k in t) if (k ~ /streams_/) printf "%s: %.1fx faster than default, %.1fx than streams_1\n", k, d / t[k], s / t[k] }' "$work/times"
same=yes
for t in 4 "$T"; do
  cmp -s <(sed 1,2d "$work/streams_1/BU__walk.dat") <(sed 1,2d "$work/streams_$t/BU__walk.dat") || same=no
done
echo "identical result files for 1, 4 and $T threads: $same"
grep -v '^#' "$work/default/BU__walk.dat" | head -1 | sed 's/^/default: /'
grep -v '^#' "$work/streams_1/BU__walk.dat" | head -1 | sed 's/^/arc streams: /'
