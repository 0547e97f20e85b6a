#!/usr/bin/env bash
# Builds the suite and runs Torvex_ring (bottom-up and top-down searches) on
# the bundled example examples/rings.dat: an unknot, a trefoil and a
# figure-eight knot tied in big loops. Result files are written next to the
# input file, so the example is copied into a work directory first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

torvex_install
torvex_build build -DCMAKE_BUILD_TYPE=Release

work="$(mktemp -d "${TMPDIR:-/tmp}/torvex_example.XXXXXX")"
cp "$TORVEX_ROOT/examples/rings.dat" "$work/"

echo "== Torvex_ring -b -t -r 12345 $work/rings.dat"
"$TORVEX_ROOT/build/bin/Torvex_ring" -b -t -r 12345 "$work/rings.dat"

for f in "$work/BU__rings.dat" "$work/TD__rings.dat"; do
  echo
  echo "== $f"
  cat "$f"
done
echo
echo "Result files are in $work"
