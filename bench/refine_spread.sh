#!/usr/bin/env bash
# Seed spread of the knotted length with and without -e (bead-exact
# refinement), and its cost: for each input, Torvex_ring -b runs with seeds
# 1..SEEDS; per configuration the first reported arc's length is collected
# over the seeds. Prints, per input and mode, the median length, the largest
# spread over the seeds (max - min) and its ratio to the median, and the
# seconds per configuration. Then, with -e, how many configurations report
# the same bottom-up line with -b alone and with -b -t -u.
#
# usage: bench/refine_spread.sh [SEEDS] [CONFS]      defaults: 10 4
# Inputs: tight trefoils at 300, 1000 and 3000 beads; loose, MD-like
# trefoils at 300 beads (bench/make_perf_inputs.py). The programs come from
# $TORVEX_BIN (default: the Release build in build/, made if missing);
# everything else goes to a temporary directory. With -e the spread is 0 on
# every input (docs/programs.md, bead-exact knot boundaries).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../scripts/setup.sh"

seeds="${1:-10}"
confs="${2:-4}"
bin="${TORVEX_BIN:-$TORVEX_ROOT/build/bin}"
[ -x "$bin/Torvex_ring" ] || torvex_build build -DCMAKE_BUILD_TYPE=Release
work="$(mktemp -d "${TMPDIR:-/tmp}/torvex_refine.XXXXXX")"

inputs=()
for n in 300 1000 3000; do
  python3 "$here/make_locator_inputs.py" knot "$n" "$confs" 2024 "$work/tight_$n.dat" /dev/null
  inputs+=("tight_$n")
done
if [ -f "$here/make_perf_inputs.py" ]; then
  python3 "$here/make_perf_inputs.py" loose 300 "$confs" 2024 "$work/loose_300.dat"
  inputs+=("loose_300")
fi

# lengths NAME MODE: runs every seed, leaves one file of lengths per seed.
lengths() {
  local name="$1" mode="$2" s
  local t0 t1
  t0=$(date +%s.%N)
  for s in $(seq 1 "$seeds"); do
    (cd "$work" && "$bin/Torvex_ring" -b $mode -r "$s" "$name.dat" 2>/dev/null)
    awk 'NR > 3 { print ($7 == "" ? -1 : $7) }' "$work/BU__$name.dat" > "$work/len_${name}_${mode:-plain}_$s"
  done
  t1=$(date +%s.%N)
  echo "$t0 $t1"
}

printf "%-10s %-5s %8s %8s %8s %12s\n" input mode median spread ratio s_per_conf
for name in "${inputs[@]}"; do
  for mode in "" "-e"; do
    read -r t0 t1 < <(lengths "$name" "$mode")
    python3 - "$t0" "$t1" "$name" "${mode:-none}" "$work"/len_"${name}"_"${mode:-plain}"_* <<'PY'
import statistics, sys
t0, t1, name, mode, files = float(sys.argv[1]), float(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5:]
runs = [[int(x) for x in open(f).read().split()] for f in files]
per_conf = list(zip(*runs))
spread = max(max(c) - min(c) for c in per_conf)
med = statistics.median(x for c in per_conf for x in c)
print("%-10s %-5s %8d %8d %8.3f %12.3f" % (name, mode, med, spread, spread / med if med > 0 else 0,
                                         (t1 - t0) / (len(files) * len(per_conf))))
PY
  done
done

echo
printf "%-10s %22s\n" input "same BU line (-e)"
for name in "${inputs[@]}"; do
  same=0 total=0
  for s in $(seq 1 "$seeds"); do
    (cd "$work" && "$bin/Torvex_ring" -b -e -r "$s" "$name.dat" 2>/dev/null)
    tail -n +4 "$work/BU__$name.dat" > "$work/alone"
    (cd "$work" && "$bin/Torvex_ring" -b -t -u -e -r "$s" "$name.dat" 2>/dev/null)
    tail -n +4 "$work/BU__$name.dat" > "$work/together"
    total=$((total + $(wc -l < "$work/alone")))
    same=$((same + $(paste -d '\n' "$work/alone" "$work/together" | awk 'NR % 2 { a = $0; next } $0 == a' | wc -l)))
  done
  printf "%-10s %15d of %4d\n" "$name" "$same" "$total"
done
rm -rf "$work"
