#!/usr/bin/env bash
# Peak resident memory of Torvex_identify on 100 rings: 50 trefoils of 300
# beads and 50 closed Gaussian random walks of 1000 beads.
# Usage: bench/identify_memory.sh [build_dir]   (default: build)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
prog="$build/bin/Torvex_identify"
[ -x "$prog" ] || { echo "no $prog: build first" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
rings="$work/rings100.dat"

python3 - "$rings" <<'EOF'
import math, random, sys

rnd = random.Random(2024)
out = open(sys.argv[1], "w")

def write_ring(points):
    out.write("%d\n" % (len(points) + 1))
    for p in points + points[:1]:
        out.write("%.10f %.10f %.10f\n" % p)

def trefoil(n):
    pts = []
    for i in range(n):
        phi = 2 * math.pi * i / n
        r = 2 + math.cos(3 * phi)
        pts.append((r * math.cos(2 * phi), r * math.sin(2 * phi), -math.sin(3 * phi)))
    return pts

def random_walk(n):
    steps = [[rnd.gauss(0, 1) for _ in range(3)] for _ in range(n)]
    mean = [sum(s[k] for s in steps) / n for k in range(3)]
    at, pts = [0.0, 0.0, 0.0], []
    for s in steps:
        pts.append(tuple(at))
        at = [at[k] + s[k] - mean[k] for k in range(3)]
    return pts

for i in range(50):
    write_ring(trefoil(300))
    write_ring(random_walk(1000))
EOF

if [ -x /usr/bin/time ]; then
  /usr/bin/time -v "$prog" -r 1 "$rings" >"$work/out.txt" 2>"$work/time.txt"
  peak_kb="$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")"
  wall="$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time.txt")"
else
  echo "/usr/bin/time not found (apt-get install time)" >&2
  exit 1
fi

echo "rings: $(($(wc -l <"$work/out.txt") - 1))"
echo "knot names:"
awk -F'\t' 'NR > 1 {print $3}' "$work/out.txt" | sort | uniq -c | sort -rn | head -10
echo "elapsed: $wall"
echo "peak resident memory: $peak_kb kB"
