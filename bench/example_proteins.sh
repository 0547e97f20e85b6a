#!/usr/bin/env bash
# The synthetic example proteins (bench/write_example_proteins.cpp) through
# Torvex_linear -b -e --map --closures random:N --plddt, one Markdown row per
# protein: knot and probability over the closures, the map's core in
# residues, depth, slipknot, pLDDT class, and the -b -e arc in residues.
#
# usage: bench/example_proteins.sh [BIN_DIR] [CLOSURES] [THREADS]
#        (defaults: build/bin, 100, 6)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "${1:-$root/build/bin}" && pwd)"
closures="${2:-100}" threads="${3:-6}"
work="$(mktemp -d /tmp/torvex_example_proteins.XXXXXX)"
trap 'rm -rf "$work"' EXIT
"$bin/write_example_proteins" "$work"
(cd "$work" && "$bin/Torvex_linear" -b -e --map --threads "$threads" --closures "random:$closures" \
  --plddt -q -o t.tsv ./*.pdb >/dev/null 2>&1)
/usr/bin/python3 - "$work/t.tsv" <<'PY'
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1]), delimiter="\t"))
def res(r, a, b):
    # residue columns when the table has them, else bead numbers
    if r.get(a + "_res") or r.get(b + "_res"):
        return "%s–%s" % (r.get(a + "_res", ""), r.get(b + "_res", ""))
    return "beads %s–%s" % (r[a], r[b]) if r.get(a) else "–"
print("| protein | residues | knot, p | core (residues) | depth | slipknot | class | -b -e arc (residues) |")
print("|---|---|---|---|---|---|---|---|")
for r in rows:
    knot = "%s %s" % (r["dominant"], r["probability"])
    core = res(r, "core_start", "core_end") if r["core_start"] else "–"
    slip = r["slipknot"] or "–"
    if r["slipknot"] and r.get("loop_start"):
        slip += ", loop " + res(r, "loop_start", "loop_end")
    arc = "%s–%s" % (r["start_res"], r["end_res"]) if r["start_res"] else "–"
    print("| %s | %s | %s | %s | %s | %s | %s | %s |" % (
        r["file"].removeprefix("./").removesuffix(".pdb"), r["beads"], knot, core, r["depth"] or "–", slip,
        r["plddt_class"] or "–", arc))
PY
