#!/usr/bin/env bash
# Wall time of the knot fingerprint (--map) of protein-like open trefoils
# (bench/make_protein_chains.py): a 331-residue chain, every pair (stride 1),
# on one core and with -j 8; a 1000-bead chain with --map-stride 5 on one
# core. Also checks that -j 8 writes the same map bytes as one core.
#
# usage: bench/map_timing.sh [BIN_DIR]    (default: build/bin)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "${1:-$root/build/bin}" && pwd)"
work="$(mktemp -d /tmp/torvex_map_bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
py=/usr/bin/python3
$py "$root/bench/make_protein_chains.py" 240 45 46 "$work/p331.pdb" --pdb
$py "$root/bench/make_protein_chains.py" 700 150 150 "$work/c1000.dat"

# run NAME INPUT ARGS...: prints "NAME wall_s peak_rss_MB"
run() {
  local name="$1" input="$2"; shift 2
  mkdir -p "$work/$name" && cp "$work/$input" "$work/$name/"
  (cd "$work/$name" && /usr/bin/time -f "%e %M" -o time.txt "$bin/Torvex_linear" -b -r 5 --map "$@" \
    -o t.tsv "$input" > /dev/null 2> err.txt)
  read -r wall rss < "$work/$name/time.txt"
  printf "| %s | %s | %.0f |\n" "$name" "$wall" "$((rss / 1024))"
}
echo "| run | wall s | peak MB |"
echo "|---|---|---|"
run 331_stride1_j1 p331.pdb
run 331_stride1_j8 p331.pdb -j 8
run 1000_stride5_j1 c1000.dat --map-stride 5
cmp -s "$work/331_stride1_j1/t_map.tsv" "$work/331_stride1_j8/t_map.tsv" &&
  echo "map of -j 8 identical to one core" || echo "map of -j 8 DIFFERS from one core"
grep '^map:' "$work/331_stride1_j1/err.txt" "$work/1000_stride5_j1/err.txt" | sed 's/.*err.txt://'
