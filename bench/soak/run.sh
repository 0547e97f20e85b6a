#!/usr/bin/env bash
# Seed-invariance soak: chains of known knot type (closed braids of every prime
# knot to 10 crossings, connected sums, MD-like, lattice and needle variants,
# random walks, open chains with straight tails) under many seeds through
# Torvex_identify, Torvex_ring -b and Torvex_linear -b; prints every chain
# whose knot depends on the seed, every ?? on a chain that does not touch
# itself and every name other than the expected table entry (check.py).
# Exit status 1 when there is any finding. docs/soak.md tells more.
#
# usage: bench/soak/run.sh [--short] [--build DIR] [--seeds N] [--ring-seeds M]
#                          [--linear-seeds L] [--jobs J] [--keep DIR]
#   long (default): 200 / 2 / 10 seeds; --short: fewer chains, 20 / 1 / 2 seeds.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$here/../../build"
short=""
seeds=200 ring_seeds=2 linear_seeds=10 jobs=6 keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --short) short="--short"; seeds=20; ring_seeds=1; linear_seeds=2 ;;
    --build) build="$2"; shift ;;
    --seeds) seeds="$2"; shift ;;
    --ring-seeds) ring_seeds="$2"; shift ;;
    --linear-seeds) linear_seeds="$2"; shift ;;
    --jobs) jobs="$2"; shift ;;
    --keep) keep="$2"; shift ;;
    *) echo "usage: $0 [--short] [--build DIR] [--seeds N] [--ring-seeds M] [--linear-seeds L] [--jobs J] [--keep DIR]" >&2; exit 2 ;;
  esac
  shift
done
bin="$(cd "$build" && pwd)/bin" # absolute: the runs happen in the scratch folder
for p in Torvex_identify Torvex_ring Torvex_linear; do
  [ -x "$bin/$p" ] || { echo "no $bin/$p: build first" >&2; exit 2; }
done

if [ -n "$keep" ]; then
  work="$keep"
  mkdir -p "$work"
else
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
/usr/bin/python3 "$here/make_chains.py" "$work" $short

cd "$work"
for s in $(seq 1 "$seeds"); do
  "$bin/Torvex_identify" -r "$s" -j "$jobs" --invariant homfly rings.dat > "id_$s.out" 2> "id_$s.err"
done
for s in $(seq 1 "$ring_seeds"); do
  "$bin/Torvex_ring" -b -q -r "$s" -j "$jobs" rings.dat 2> "bu_$s.err"
  mv BU__rings.dat "bu_$s.dat"
done
for s in $(seq 1 "$linear_seeds"); do
  "$bin/Torvex_linear" -b -q -r "$s" -j "$jobs" linear.dat 2> "lin_$s.err"
  mv BU__linear.dat "lin_$s.dat"
done
/usr/bin/python3 "$here/check.py" "$work"
