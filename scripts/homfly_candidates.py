#!/usr/bin/env python3
"""Which candidate sets of the knot table the HOMFLY-PT polynomial settles.

Usage: scripts/homfly_candidates.py

Reads data/knot_table.tsv (rows, determinants) and data/knot_homfly.tsv (the
primes' polynomials in u = y/x, w = z/x). A row stands for its knot in both
handednesses (a sum row: either handedness of each factor). Within each set of
rows sharing their two determinants, a row is told apart when none of its
polynomials is also one of another row's. Prints the counts used in
docs/knot-names.md and the sets left.
"""
from collections import defaultdict
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def read_polys():
    polys, sym = {}, {}
    with open(ROOT / "data" / "knot_homfly.tsv", encoding="utf-8") as f:
        next(f)
        for line in f:
            row, name, s, poly, _ = line.rstrip("\n").split("\t")
            terms = {}
            for t in poly.split(";"):
                b, c, v = (int(a) for a in t.split(":"))
                terms[(b, c)] = v
            polys[int(row)] = terms
            sym[int(row)] = s
    return polys, sym


def mirror(p):
    return {(-b - c, c): v for (b, c), v in p.items()}


def product(p, q):
    r = defaultdict(int)
    for (b1, c1), v1 in p.items():
        for (b2, c2), v2 in q.items():
            r[(b1 + b2, c1 + c2)] += v1 * v2
    return {k: v for k, v in r.items() if v}


def key(p):
    return tuple(sorted(p.items()))


def main():
    polys, sym = read_polys()
    rows = []
    with open(ROOT / "data" / "knot_table.tsv", encoding="utf-8") as f:
        next(f)
        for line in f:
            r, name, a1, a2 = line.split("\t")[:4]
            rows.append((int(r), name, int(a1), int(a2)))
    names = {r: n for r, n, _, _ in rows}
    index = {n: r for r, n, _, _ in rows}

    def variants(r):
        if r in polys:
            return {key(polys[r]), key(mirror(polys[r]))}
        a, b = (index[x] for x in names[r].replace("X", "#").split("#"))
        pa, pb = polys[a], polys[b]
        return {key(product(x, y)) for x in (pa, mirror(pa)) for y in (pb, mirror(pb))}

    groups = defaultdict(list)
    for r, _, a1, a2 in rows:
        groups[(a1, a2)].append(r)
    shared = {k: g for k, g in groups.items() if len(g) > 1}
    told, untold, settled, left = 0, 0, 0, []
    for k, g in sorted(shared.items(), key=lambda kv: kv[1][0]):
        v = {r: variants(r) for r in g}
        clash = {r for r in g for s in g if s != r and v[r] & v[s]}
        told += len(g) - len(clash)
        untold += len(clash)
        if not clash:
            settled += 1
        else:
            left.append((k, g, clash))
    print("rows sharing their determinants: %d in %d sets" % (sum(map(len, shared.values())), len(shared)))
    print("sets settled completely: %d; rows told apart: %d; rows not: %d" % (settled, told, untold))
    for k, g, clash in left:
        print("  %d %d: %s; not told apart: %s" % (k[0], k[1], "|".join(names[r] for r in g),
                                                   "|".join(names[r] for r in g if r in clash)))
    chiral = [r for r in polys if r and sym[r] in "rc"]
    blind = [r for r in chiral if key(polys[r]) == key(mirror(polys[r]))]
    print("chiral primes: %d; handedness not seen by the polynomial: %d: %s"
          % (len(chiral), len(blind), " ".join(names[r] for r in blind)))
    same = defaultdict(list)
    for r in polys:
        same[key(polys[r])].append(r)
        if key(mirror(polys[r])) != key(polys[r]):
            same[key(mirror(polys[r]))].append(-r)
    ties = [g for g in same.values() if len({abs(r) for r in g}) > 1]
    print("prime polynomials (either handedness) shared by two primes or more: %d" % len(ties))
    for g in ties:
        print("  " + " = ".join(("-" if r < 0 else "") + names[abs(r)] for r in sorted(g, key=abs)))


if __name__ == "__main__":
    main()
