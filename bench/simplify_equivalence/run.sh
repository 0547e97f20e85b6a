#!/usr/bin/env bash
# Compares the removal loops of src/core/KNT_simplify.cpp with those of a reference
# commit: every displacement-test answer, the rectified chains, index maps
# and the next random draw, on generated chains (random and lattice walks,
# straight stretches, knots, nearly flat, rescaled and far-off chains, a big
# loop, nearly straight walks), then single moves that sweep fat to
# needle-thin triangles with bonds through and near them (100 per chain).
#
# usage: bench/simplify_equivalence/run.sh REF [CASES]
#        REF: a commit of this repository (e.g. main); CASES default 2000
# Needs the Release build in build/ (made if missing).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../scripts/setup.sh"
ref="${1:?usage: run.sh REF [CASES]}"
cases="${2:-2000}"
lib="$TORVEX_ROOT/build/libtorvex_core.a" # REF: a commit with the generator as a value
[ -f "$lib" ] || torvex_build build -DCMAKE_BUILD_TYPE=Release
work="$(mktemp -d "${TMPDIR:-/tmp}/torvex_equiv.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# (before the source folders by layer, the file was src/KNT_simplify.cpp)
git -C "$TORVEX_ROOT" show "$ref:src/core/KNT_simplify.cpp" > "$work/ref_src.cpp" 2>/dev/null ||
  git -C "$TORVEX_ROOT" show "$ref:src/KNT_simplify.cpp" > "$work/ref_src.cpp"
python3 "$here/trace_calls.py" "$work/ref_src.cpp" "$work/ref.cpp"
python3 "$here/trace_calls.py" "$TORVEX_ROOT/src/core/KNT_simplify.cpp" "$work/new.cpp"

names="chain_remove_beads_new chain_remove_beads_local chain_remove_beads_w_shuffle_nostride
       KNTLrectify_coord KNTLrectify_coord_local copy_chain
       check_viable_displacement_prd check_viable_displacement_sample"
flags=(-O2 -std=c++17 -I"$TORVEX_ROOT/include" -I"$TORVEX_ROOT/src/core")
for side in ref new; do
  renames=()
  for n in $names; do renames+=("-D$n=${side}_$n"); done
  g++ "${flags[@]}" "${renames[@]}" -c "$work/$side.cpp" -o "$work/$side.o"
done
g++ "${flags[@]}" "$here/compare.cpp" "$work/ref.o" "$work/new.o" "$lib" -lqhull_r -lm \
  -o "$work/compare"
"$work/compare" "$cases"
