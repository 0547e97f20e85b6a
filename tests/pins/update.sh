#!/usr/bin/env bash
# Re-pins the expected result files from the programs in BIN_DIR.
# usage: tests/pins/update.sh BIN_DIR
# The cases mirror the table in tests/test_e2e_result_pins.cpp.
set -euo pipefail
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
pin() { # name program input options...
  local name=$1 prog=$2 input=$3; shift 3
  local out="$here/expected/$name" w
  w="$(mktemp -d)"
  cp "$here/$input" "$w/"
  (cd "$w" && "$bin/$prog" "$@" "$input" > stdout 2> /dev/null)
  rm -rf "$out"; mkdir -p "$out"
  mv "$w"/stdout "$w"/BU__"$input" "$w"/TD__"$input" "$w"/UNS__"$input" "$out/"
  rm -rf "$w"
}
pin ring_s5 Torvex_ring rings.dat -b -t -u -r 5
pin ring_bracket_s9 Torvex_ring rings.dat -b -t -u -r 9 -F 45 -T 35
pin linear_s5 Torvex_linear chains.dat -b -t -u -r 5
pin linear_bracket_s9 Torvex_linear chains.dat -b -t -u -r 9 -F 5 -T 55
