#!/usr/bin/env bash
# homfly_identify.sh [RINGS] [BEADS]: Torvex_identify on RINGS rings of BEADS
# beads (default 10,000 of 300: loose torus knots and closed random walks,
# half each), with and without --invariant homfly, on one core (no -j): the
# CPU time of each (the smallest of three runs), their ratio, and how many
# rings the polynomial settled or left over its budget.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${TORVEX_BIN:-$ROOT/build/bin}"
RINGS="${1:-10000}"
BEADS="${2:-300}"
work="$(mktemp -d "${TMPDIR:-/tmp}/torvex_homfly.XXXXXX")"
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$RINGS" "$BEADS" > "$work/rings.dat" <<'PY'
import sys
import numpy as np
rings, n = int(sys.argv[1]), int(sys.argv[2])
rng = np.random.default_rng(3)
t = np.linspace(0, 2 * np.pi, n, endpoint=False)
out = []
for i in range(rings):
    if i % 2:
        p, q = [(2, 3), (2, 5), (3, 4), (2, 7)][i // 2 % 4]
        r = 2 + np.cos(q * t)
        x = np.stack([r * np.cos(p * t), r * np.sin(p * t), -np.sin(q * t)], 1) * 4
        x += rng.normal(scale=0.3, size=x.shape)
    else:
        s = rng.normal(size=(n, 3))
        s -= s.mean(axis=0)
        x = np.cumsum(s, axis=0)
    out.append("%d\n" % (n + 1))
    out.extend("%.6f %.6f %.6f\n" % tuple(p) for p in np.vstack([x, x[:1]]))
sys.stdout.write("".join(out))
PY
cpu() { # the smallest user+sys time of three runs of the command
  local best=""
  for _ in 1 2 3; do
    /usr/bin/time -f "%U %S" -o "$work/t" "$@" > "$work/out" 2> "$work/err"
    local s
    s=$(awk '{print $1 + $2}' "$work/t")
    if [ -z "$best" ] || awk -v a="$s" -v b="$best" 'BEGIN{exit !(a < b)}'; then best=$s; fi
  done
  echo "$best"
}
plain=$(cpu "$BIN/Torvex_identify" -r 1 "$work/rings.dat")
homfly=$(cpu "$BIN/Torvex_identify" -r 1 --invariant homfly "$work/rings.dat")
settled=$(awk -F'\t' '!/^#/ && $4 != "" && $4 !~ /\|/ {n++} END {print n + 0}' "$work/out")
several=$(awk -F'\t' '!/^#/ && $4 ~ /\|/ {n++} END {print n + 0}' "$work/out")
none=$(awk -F'\t' '!/^#/ && $4 == "" {n++} END {print n + 0}' "$work/out")
echo "rings $RINGS of $BEADS beads: plain ${plain}s, --invariant homfly ${homfly}s," \
  "ratio $(awk -v a="$homfly" -v b="$plain" 'BEGIN{printf "%.2f", a / b}')"
echo "exact types: settled $settled, several $several, none (over budget) $none"
