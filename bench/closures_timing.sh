#!/usr/bin/env bash
# Wall time of the knot type over random closures (--closures random:100)
# of a 331-residue protein-like open trefoil (bench/make_protein_chains.py),
# on one core: Torvex_linear -b with and without the option, and
# Torvex_identify on the same PDB file. With --map also the fingerprint of
# that chain (54,615 cells): plain, and with 100 closures per cell, every
# closure or stopped early (:decided, :confident), on one core, with
# --threads WORKERS and with -j WORKERS (default 15); per cell: CPU time
# (user + system) over the cells. The machine's load is printed before and
# after, since other work on it slows the runs.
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
cells=$((331 * 330 / 2))

# run NAME PROGRAM ARGS...: prints "| NAME | wall_s | peak_MB | ms_cpu_per_cell |"
run() {
  local name="$1" prog="$2"; shift 2
  mkdir -p "$work/$name" && cp "$work/p331.pdb" "$work/$name/"
  (cd "$work/$name" && /usr/bin/time -f "%e %M %U %S" -o time.txt "$bin/$prog" -r 5 "$@" \
    -o t.tsv p331.pdb > out.txt 2> err.txt)
  read -r wall rss user sys < "$work/$name/time.txt"
  local per_cell=""
  [[ -f "$work/$name/t_map.tsv" ]] &&
    per_cell="$(awk -v u="$user" -v s="$sys" -v c="$cells" 'BEGIN{printf "%.3f", (u + s) * 1000 / c}')"
  printf "| %s | %s | %.0f | %s |\n" "$name" "$wall" "$((rss / 1024))" "$per_cell"
}
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo
echo "| run (331 residues) | wall s | peak MB | map: CPU ms per cell |"
echo "|---|---|---|---|"
run linear_plain Torvex_linear -b
run linear_closures100 Torvex_linear -b --closures random:100
run identify_closures100 Torvex_identify --closures random:100
run identify_closures1000 Torvex_identify --closures random:1000
if [[ $map == 1 ]]; then
  run map_plain_1core Torvex_linear -b --map
  run "map_plain_threads$workers" Torvex_linear -b --map --threads "$workers"
  for stop in "" :decided :confident; do
    name="map_closures100${stop/:/_}"
    run "${name}_1core" Torvex_linear -b --map --closures "random:100$stop"
    run "${name}_threads$workers" Torvex_linear -b --map --closures "random:100$stop" \
      --threads "$workers"
    run "${name}_j$workers" Torvex_linear -b --map --closures "random:100$stop" -j "$workers"
  done
fi
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "spectrum (Torvex_identify, 100 closures): $(tail -1 "$work/identify_closures100/out.txt")"
if [[ $map == 1 ]]; then
  for stop in "" _decided _confident; do
    echo "map_closures100$stop: $(grep '^map:' "$work/map_closures100${stop}_1core/err.txt")"
    cmp -s "$work/map_closures100${stop}_1core/t_map.tsv" \
      "$work/map_closures100${stop}_j$workers/t_map.tsv" ||
      echo "  map file differs between one core and -j $workers"
  done
fi
