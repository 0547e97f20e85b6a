#!/usr/bin/env bash
# Byte-identity check of two builds: runs both on the bench inputs (those of
# perf.sh and locators.sh, the examples) with every search, brackets, -s 0,
# -e, -P, -j and the linear program, and compares every result file and the
# standard output, the date of the settings lines stripped. One line per
# run: the digest of its files and whether both builds wrote the same.
#
# usage: bench/compare_results.sh BEFORE_BIN AFTER_BIN [WORK_DIR]
#   BEFORE_BIN, AFTER_BIN: directories holding Torvex_ring, Torvex_linear
#   and Torvex_identify. Exit status 1 when any run differs.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
before="$(cd "${1:?BEFORE_BIN}" && pwd)"
after="$(cd "${2:?AFTER_BIN}" && pwd)"
work="${3:-$(mktemp -d "${TMPDIR:-/tmp}/torvex_compare.XXXXXX")}"
mkdir -p "$work/in"
gen() { /usr/bin/python3 "$here/make_perf_inputs.py" "$@"; }
gen loose 300 5 7 "$work/in/loose300.dat" "$work/in/loose300_lin.dat"
gen tight 1000 2 7 "$work/in/tight1000.dat" "$work/in/tight1000_lin.dat"
gen walk 1000 2 7 "$work/in/walk1000.dat" "$work/in/walk1000_lin.dat"
gen walk 2000 1 7 "$work/in/walk2000.dat"
gen long 10000 1 7 "$work/in/long10000.dat"
gen long 30000 1 7 "$work/in/long30000.dat"
/usr/bin/python3 "$here/make_locator_inputs.py" knot 300 20 3 "$work/in/knot300.dat" \
  "$work/in/knot300_lin.dat"
/usr/bin/python3 "$here/make_locator_inputs.py" walk 300 20 3 "$work/in/rw300.dat" \
  "$work/in/rw300_lin.dat"
cp "$here/../examples/rings.dat" "$here/../examples/chains.dat" "$work/in/"

digest() { # DIR
  local f
  for f in "$1"/*; do
    [ -f "$f" ] || continue
    case "$(basename "$f")" in stderr | in_*) continue ;; esac
    echo "$(basename "$f") $(sed -E 's/^#[0-9]+-[0-9]+-[0-9]+ [0-9:]+ --//' "$f" | md5sum | cut -c1-12)"
  done | md5sum | cut -c1-12
}

# one NAME PROGRAM INPUT ARGS...: both builds, then the comparison line
status=0
one() {
  local name=$1 prog=$2 input=$3; shift 3
  local side
  for side in before after; do
    local bin=$before d="$work/$side/$name"
    [ "$side" = after ] && bin=$after
    rm -rf "$d"; mkdir -p "$d"
    cp "$work/in/$input" "$d/in_$input"
    [ -f "$work/prev.dat" ] && cp "$work/prev.dat" "$d/in_prev.dat"
    (cd "$d" && "$bin/$prog" "$@" "in_$input" > stdout 2> stderr)
    echo $? > "$d/rc"
  done
  local a b same=same
  a="$(digest "$work/before/$name")"
  b="$(digest "$work/after/$name")"
  [ "$a" = "$b" ] || { same=DIFFERENT; status=1; }
  printf "%-28s %-16s %-18s %-28s %s %s\n" "$name" "$prog" "$input" "$*" "$a" "$same"
}

printf "%-28s %-16s %-18s %-28s %s\n" run program input options digest
for o in b t u; do one "loose_ring_$o" Torvex_ring loose300.dat -$o -r 7; done
for o in b t u; do one "loose_linear_$o" Torvex_linear loose300_lin.dat -$o -r 7; done
one loose_ring_all_refined Torvex_ring loose300.dat -b -t -u -e -r 7
one loose_ring_s0 Torvex_ring loose300.dat -b -u -s 0 -r 7
one loose_ring_bracket Torvex_ring loose300.dat -b -t -u -F 20 -T 200 -r 7
one loose_ring_wrapped Torvex_ring loose300.dat -b -t -u -F 250 -T 120 -r 7
one loose_linear_bracket Torvex_linear loose300_lin.dat -b -t -u -F 30 -T 280 -r 7
one loose_ring_workers Torvex_ring loose300.dat -b -u -j 2 -r 7
for o in b t u; do one "tight_ring_$o" Torvex_ring tight1000.dat -$o -r 7; done
one tight_linear_bu Torvex_linear tight1000_lin.dat -b -u -r 7
one walk_ring_bu Torvex_ring walk1000.dat -b -u -r 7
one walk_linear_u Torvex_linear walk1000_lin.dat -u -r 7
one walk_identify Torvex_identify walk1000.dat -r 7
one walk2000_ring_bu Torvex_ring walk2000.dat -b -u -r 7
one long_bracket_683_b Torvex_ring long10000.dat -b -F 0 -T 683 -r 7
one long_bracket_683_t Torvex_ring long10000.dat -t -F 0 -T 683 -r 7
one long_bracket_2000_b Torvex_ring long10000.dat -b -F 0 -T 2000 -r 7
one long_ring_bu Torvex_ring long10000.dat -b -u -r 7
one long30000_ring_bu Torvex_ring long30000.dat -b -u -r 7
one long_identify Torvex_identify long10000.dat -r 7
for o in b t u; do one "knot300_ring_$o" Torvex_ring knot300.dat -$o -r 3; done
one knot300_linear_bu Torvex_linear knot300_lin.dat -b -u -r 3
one rw300_ring_bu Torvex_ring rw300.dat -b -u -r 3
one rw300_linear_bu Torvex_linear rw300_lin.dat -b -u -r 3
one examples_rings Torvex_ring rings.dat -b -t -u -r 5
one examples_chains Torvex_linear chains.dat -b -t -u -r 5
cp "$work/before/knot300_ring_b/BU__in_knot300.dat" "$work/prev.dat"
one knot300_ring_prev Torvex_ring knot300.dat -b -t -P in_prev.dat -r 3
rm -f "$work/prev.dat"
echo "runs: $work"
exit $status
