#!/usr/bin/env python3
"""Inputs for bench/perf.sh.

usage: make_perf_inputs.py KIND N COUNT SEED RINGFILE [LINEARFILE]
KIND: loose    rings shaped like bead-spring frames: a (2,3) torus knot
               laid along 80 % of the ring (its shortest knotted arc is
               about 60 % of the ring), bent by smooth random modes,
               with thermal roughness (Gaussian kicks, then bonds relaxed
               back to unit length)
      tight    a smooth big loop with a tight trefoil of N/5 beads (as
               make_locator_inputs.py knot)
      walk     a closed equilateral random walk (as make_locator_inputs.py)
      long     a big smooth loop with a tight trefoil of 300 beads at
               beads 100..400, for bracketed runs (-F 0 -T 683)
The linear file, when given, holds the same configurations opened.
"""
import math
import random
import sys

from make_locator_inputs import knot_and_loop, knotted_ring, random_walk_ring, trefoil


def relax_bonds(pts, passes):
    # pulls every bond back to unit length, alternating directions
    n = len(pts)
    pts = [list(p) for p in pts]
    for it in range(passes):
        order = range(n) if it % 2 == 0 else range(n - 1, -1, -1)
        for i in order:
            a, b = pts[i], pts[(i + 1) % n]
            d = [b[k] - a[k] for k in range(3)]
            r = math.sqrt(sum(x * x for x in d)) or 1.0
            c = 0.5 * (r - 1.0) / r
            for k in range(3):
                a[k] += c * d[k]
                b[k] -= c * d[k]
    return [tuple(p) for p in pts]


def loose_ring(n, rng):
    n_knot = int(0.8 * n)
    n_loop = n - n_knot
    t0 = math.acos(1.0 / 8.0)
    eps = 0.35
    modes = [(rng.randint(1, 3), [rng.uniform(-0.25, 0.25) for _ in range(3)],
              rng.uniform(0, 2 * math.pi)) for _ in range(3)]

    def curve(t):
        x, y, z = trefoil(t)
        for m, a, ph in modes:
            s = math.sin(m * t + ph)
            x, y, z = x + a[0] * s, y + a[1] * s, z + a[2] * s
        return (x, y, z)

    knot = [curve(t0 + eps + k * (2 * math.pi - 2 * eps) / (n_knot - 1)) for k in range(n_knot)]
    length = sum(math.dist(knot[k], knot[k - 1]) for k in range(1, n_knot))
    s = (n_knot - 1) / length
    knot = [tuple(s * v for v in p) for p in knot]
    a, b = knot[0], knot[-1]
    up = (math.cos(t0), math.sin(t0), 0.0)  # outwards from the top of the knot
    loop = []
    for j in range(n_loop):
        u = (j + 1.0) / (n_loop + 1.0)
        bulge = n_loop / 4.0 * math.sin(math.pi * u)
        loop.append(tuple(b[k] + u * (a[k] - b[k]) + bulge * up[k] for k in range(3)))
    ring = knot + loop
    ring = [tuple(v + rng.gauss(0, 0.3) for v in p) for p in ring]
    ring = relax_bonds(ring, 6)
    shift = rng.randrange(n)
    return ring[shift:] + ring[:shift]


def long_ring(n, rng):
    knot, loop = knot_and_loop(300, n - 300, rng)
    ring = loop + knot  # the knot at beads n_loop..n-1, then shifted to 100..399
    shift = len(loop) - 100
    return ring[shift:] + ring[:shift]


def main():
    kind, n, count, seed, ring_file = sys.argv[1:6]
    lin_file = sys.argv[6] if len(sys.argv) > 6 else None
    n, count = int(n), int(count)
    rng = random.Random(int(seed))
    make = {"loose": loose_ring, "tight": knotted_ring, "walk": random_walk_ring,
            "long": long_ring}[kind]
    fl = open(lin_file, "w") if lin_file else None
    with open(ring_file, "w") as fr:
        for _ in range(count):
            pts = make(n, rng)
            lines = ["%.6f %.6f %.6f" % q for q in pts]
            fr.write("%d\n%s\n%s\n" % (n + 1, "\n".join(lines), lines[0]))
            if fl:
                fl.write("%d\n%s\n" % (n, "\n".join(lines)))
    if fl:
        fl.close()


if __name__ == "__main__":
    main()
