#!/usr/bin/env python3
"""Protein-like open chains with a trefoil for bench/map_timing.sh: an open
trefoil of KNOT beads with wobbly tails of TAIL_N and TAIL_C beads, Calpha
spacing 3.8 A, written as a coordinate file (and, with --pdb, as PDB CA atoms).

usage: make_protein_chains.py KNOT TAIL_N TAIL_C OUT [--pdb]
"""
import math
import sys


def trefoil(t):
    return (math.sin(t) + 2 * math.sin(2 * t), math.cos(t) - 2 * math.cos(2 * t), -math.sin(3 * t))


def open_trefoil(n):
    # cut at a maximum of y, where the tails can leave upwards
    t0 = math.acos(1.0 / 8.0)
    fine = [trefoil(t0 + 0.3 + k * (2 * math.pi - 0.6) / 20000) for k in range(20001)]
    acc = [0.0]
    for a, b in zip(fine, fine[1:]):
        acc.append(acc[-1] + math.dist(a, b))
    pts, j = [], 0
    for k in range(n):
        s = acc[-1] * k / (n - 1)
        while j < len(acc) - 2 and acc[j + 1] < s:
            j += 1
        pts.append(fine[j])
    bond = acc[-1] / (n - 1)
    return [tuple(3.8 / bond * c for c in p) for p in pts]


def chain(knot, tail_n, tail_c):
    k = open_trefoil(knot)
    a, b = k[0], k[-1]
    head = [(a[0] - 0.8 * m + 0.5 * math.sin(0.9 * m), a[1] + 3.6 * m, a[2] + 0.5 * math.cos(0.9 * m))
            for m in range(tail_n, 0, -1)]
    tail = [(b[0] + 0.8 * m + 0.5 * math.sin(0.9 * m + 1), b[1] + 3.6 * m, b[2] + 0.5 * math.cos(0.9 * m + 1))
            for m in range(1, tail_c + 1)]
    return head + k + tail


def main():
    knot, tail_n, tail_c = (int(v) for v in sys.argv[1:4])
    out = sys.argv[4]
    c = chain(knot, tail_n, tail_c)
    with open(out, "w") as f:
        if "--pdb" in sys.argv:
            for i, p in enumerate(c):
                f.write("ATOM  %5d  CA  ALA A%4d    %8.3f%8.3f%8.3f  1.00 20.00           C\n"
                        % (i + 1, i + 1, p[0], p[1], p[2]))
            f.write("END\n")
        else:
            f.write("%d\n" % len(c))
            for p in c:
                f.write("%.6f %.6f %.6f\n" % p)


if __name__ == "__main__":
    main()
