#!/usr/bin/env bash
# Torvex_link --open on one frame of open chains (bench/make_link_melt.py's
# walks of 100 beads at bead density 0.85, read as open chains): wall seconds
# for every pair against --within D, the pairs listed, and a check that the
# --within rows are exactly the rows of the full table whose chains come
# within D (closest beads, computed here with numpy).
#
# usage: bench/gauss_within.sh BIN_DIR OUT_DIR
# Sizes: TORVEX_GLN_SIZES (default "100 200 400"), TORVEX_GLN_WITHIN
# (default "1 2"); TORVEX_GLN_LARGE (default "1000 2000 4000") are timed
# with the first D only.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$1"
out="$2"
sizes="${TORVEX_GLN_SIZES:-100 200 400}"
withins="${TORVEX_GLN_WITHIN:-1 2}"
large="${TORVEX_GLN_LARGE:-1000 2000 4000}"
near="${withins%% *}"
mkdir -p "$out"
py=/usr/bin/python3

seconds() { # wall seconds of a command
  local t0 t1
  t0=$(date +%s.%N)
  "$@" >/dev/null
  t1=$(date +%s.%N)
  "$py" -c "print('%.2f' % ($t1 - $t0))"
}

check() { # dump, full table, table within D, D: "exact" when the rows agree
  "$py" - "$@" <<'PY'
import sys
import numpy as np
dump, full, near, d = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
lines = open(dump).read().split("\n")
start = next(i for i, l in enumerate(lines) if l.startswith("ITEM: ATOMS")) + 1
rows = np.array([[float(x) for x in l.split()] for l in lines[start:] if l.strip()])
mols = {}
for r in rows:
    mols.setdefault(int(r[1]), []).append(r[2:5])
ids = sorted(mols)
xyz = {m: np.array(mols[m]) for m in ids}
table = open(full).read().splitlines()
want, k = [table[0]], 1
for i, a in enumerate(ids):
    for b in ids[i + 1:]:
        if ((xyz[a][:, None, :] - xyz[b][None, :, :]) ** 2).sum(-1).min() <= d * d:
            want.append(table[k])
        k += 1
print("exact" if open(near).read().splitlines() == want else "DIFFERENT")
PY
}

echo "# chains beads pairs seconds_every_pair [D pairs_within seconds speed-up rows]..."
for n in $sizes; do
  f="$out/open_$n.dump"
  [ -s "$f" ] || "$py" "$here/make_link_melt.py" "$f" "$n" 100 --seed 5
  s=$(seconds "$bin/Torvex_link" -q --open -o "$out/open_$n.tsv" "$f")
  line="$n 100 $(($(wc -l <"$out/open_$n.tsv") - 1)) $s"
  for d in $withins; do
    sd=$(seconds "$bin/Torvex_link" -q --open --within "$d" -o "$out/open_${n}_$d.tsv" "$f")
    line="$line  $d $(($(wc -l <"$out/open_${n}_$d.tsv") - 1)) $sd"
    line="$line $("$py" -c "print('%.1f' % ($s / max($sd, 0.01)))")"
    line="$line $(check "$f" "$out/open_$n.tsv" "$out/open_${n}_$d.tsv" "$d")"
  done
  echo "$line"
done
echo "# --within only (every pair would take too long): chains pairs_within seconds, D = $near"
for n in $large; do
  f="$out/open_$n.dump"
  [ -s "$f" ] || "$py" "$here/make_link_melt.py" "$f" "$n" 100 --seed 5
  s=$(seconds "$bin/Torvex_link" -q --open --within "$near" -o "$out/open_${n}_$near.tsv" "$f")
  echo "$n $(($(wc -l <"$out/open_${n}_$near.tsv") - 1)) $s"
done
echo "# load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
