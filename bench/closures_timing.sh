#!/usr/bin/env bash
# Wall time of the knot type over random closures (--closures random:100)
# of a 331-residue protein-like open trefoil (bench/make_protein_chains.py),
# on one core: Torvex_linear -b with and without the option, and
# Torvex_identify on the same PDB file. With --map also the fingerprint of
# that chain with 100 closures per cell on -j WORKERS (default 15).
#
# usage: bench/closures_timing.sh [BIN_DIR] [--map [WORKERS]]   (default: build/bin)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/bin"
if [[ $# -gt 0 && "$1" != --map ]]; then bin="$(cd "$1" && pwd)"; shift; fi
map=0 workers=15
if [[ $# -gt 0 && "$1" == --map ]]; then map=1; workers="${2:-15}"; fi
work="$(mktemp -d /tmp/torvex_closures_bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$root/bench/make_protein_chains.py" 240 45 46 "$work/p331.pdb" --pdb

# run NAME PROGRAM ARGS...: prints "| NAME | wall_s | peak_MB |"
run() {
  local name="$1" prog="$2"; shift 2
  mkdir -p "$work/$name" && cp "$work/p331.pdb" "$work/$name/"
  (cd "$work/$name" && /usr/bin/time -f "%e %M" -o time.txt "$bin/$prog" -r 5 "$@" -o t.tsv \
    p331.pdb > out.txt 2> err.txt)
  read -r wall rss < "$work/$name/time.txt"
  printf "| %s | %s | %.0f |\n" "$name" "$wall" "$((rss / 1024))"
}
echo "| run (331 residues) | wall s | peak MB |"
echo "|---|---|---|"
run linear_plain Torvex_linear -b
run linear_closures100 Torvex_linear -b --closures random:100
run identify_closures100 Torvex_identify --closures random:100
run identify_closures1000 Torvex_identify --closures random:1000
if [[ $map == 1 ]]; then
  run "map_closures100_j$workers" Torvex_linear -b --map --closures random:100 -j "$workers"
fi
echo
echo "spectrum (Torvex_identify, 100 closures): $(tail -1 "$work/identify_closures100/out.txt")"
