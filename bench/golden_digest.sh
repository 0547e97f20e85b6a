#!/usr/bin/env bash
# golden_digest.sh BIN [OUT]: runs the programs of BIN (a build's bin/) on the
# bundled examples for seeds 1 and 7 with -b -t -u (and -e, -j 2, -o), and
# prints one sha256 per output (result files, tables, standard output) with
# the date of the settings line blanked; two builds that print the same lines
# give byte-identical results. OUT keeps the outputs (default: a scratch dir).
set -euo pipefail
BIN="$(cd "$1" && pwd)"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${2:-$(mktemp -d "${TMPDIR:-/tmp}/torvex_digest.XXXXXX")}"
mkdir -p "$OUT"
run() { # name program args... (input last)
  local name="$1" prog="$2"
  shift 2
  local dir="$OUT/$name"
  rm -rf "$dir" && mkdir -p "$dir"
  cp "$ROOT"/examples/rings.dat "$ROOT"/examples/chains.dat "$ROOT"/examples/dump.* "$dir/"
  (cd "$dir" && "$BIN/$prog" "$@" >stdout.txt 2>stderr.txt) || echo "exit $?" >>"$dir/stdout.txt"
  rm -f "$dir"/rings.dat "$dir"/chains.dat "$dir"/dump.0 "$dir"/dump.1000 "$dir/stderr.txt"
  for f in "$dir"/*; do
    printf '%s %s\n' "$(sed -E 's/^#[0-9]+-[0-9]+-[0-9]+ [0-9:]+ --/#DATE --/' "$f" | sha256sum | cut -c1-16)" \
      "$name/$(basename "$f")"
  done
}
for seed in 1 7; do
  run "ring_s$seed" Torvex_ring -b -t -u -r "$seed" rings.dat
  run "ring_e_s$seed" Torvex_ring -b -t -u -e -r "$seed" rings.dat
  run "ring_j_s$seed" Torvex_ring -b -t -u -j 2 -r "$seed" rings.dat
  run "linear_s$seed" Torvex_linear -b -t -u -r "$seed" chains.dat
  run "linear_e_s$seed" Torvex_linear -b -t -u -e -r "$seed" chains.dat
  run "traj_s$seed" Torvex_ring -b -t -u -r "$seed" -o table.tsv -n 50 dump.0 dump.1000
  run "identify_s$seed" Torvex_identify -r "$seed" rings.dat
  run "sealvo_s$seed" Sealvo chains.dat
done
