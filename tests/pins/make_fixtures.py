#!/usr/bin/env python3
"""Writes the inputs of the result pins: rings.dat and chains.dat.

Smooth knotted curves and random walks, perturbed so that no three beads
are exactly collinear. The chains are the same configurations opened (the
closing repeat dropped). The committed files are the reference; run this
only to make new ones, then re-pin with update.sh.
"""
import math
import os
import random


def torus(p, q, n, rng, amp):
    # (p, q) torus curve plus a smooth random perturbation
    modes = [(rng.randint(1, 4), [rng.uniform(-amp, amp) for _ in range(3)],
              rng.uniform(0, 2 * math.pi)) for _ in range(3)]
    pts = []
    for k in range(n):
        f = 2 * math.pi * k / n
        r = 2 + math.cos(q * f)
        x, y, z = r * math.cos(p * f), r * math.sin(p * f), -math.sin(q * f)
        for m, a, ph in modes:
            s = math.sin(m * f + ph)
            x, y, z = x + a[0] * s, y + a[1] * s, z + a[2] * s
        pts.append((3 * x, 3 * y, 3 * z))
    return pts


def figure_eight(n, rng):
    pts = []
    for k in range(n):
        u = 2 * math.pi * k / n
        pts.append((3 * (2 + math.cos(2 * u)) * math.cos(3 * u) + rng.uniform(-0.05, 0.05),
                    3 * (2 + math.cos(2 * u)) * math.sin(3 * u) + rng.uniform(-0.05, 0.05),
                    3 * math.sin(4 * u) + rng.uniform(-0.05, 0.05)))
    return pts


def walk(n, rng):
    steps = [[rng.gauss(0, 1) for _ in range(3)] for _ in range(n)]
    gap = [sum(s[i] for s in steps) / n for i in range(3)]
    pts, p = [], [0.0, 0.0, 0.0]
    for s in steps:
        pts.append(tuple(p))
        p = [p[i] + s[i] - gap[i] for i in range(3)]
    return pts


def main():
    rng = random.Random(20261221)
    confs = [torus(2, 3, 60, rng, 0.4), figure_eight(72, rng), walk(70, rng),
             torus(2, 5, 90, rng, 0.3)]
    # knotted walks: the 3rd (5_2) and the 17th (3_1) of this sequence
    walks = random.Random(1)
    knotted = [walk(110, walks) for _ in range(17)]
    confs += [knotted[2], knotted[16]]
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "rings.dat"), "w") as fr, \
            open(os.path.join(here, "chains.dat"), "w") as fl:
        for pts in confs:
            lines = ["%.6f %.6f %.6f" % q for q in pts]
            fr.write("%d\n%s\n%s\n" % (len(pts) + 1, "\n".join(lines), lines[0]))
            fl.write("%d\n%s\n" % (len(pts), "\n".join(lines)))


if __name__ == "__main__":
    main()
