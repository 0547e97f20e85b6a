#!/usr/bin/env python3
"""Inputs for bench/locators.sh.

usage: make_locator_inputs.py KIND N COUNT SEED RINGFILE LINEARFILE
KIND: knot  (a smooth big loop with a tight trefoil of N/5 beads)
      walk  (a closed equilateral random walk: N/2 random unit steps and
             their opposites, shuffled)
The linear file holds the same configurations opened: the closing repeat
is dropped, so the ends are one bond apart.
"""
import math
import random
import sys


def trefoil(t):
    return (math.sin(t) + 2 * math.sin(2 * t), math.cos(t) - 2 * math.cos(2 * t),
            -math.sin(3 * t))


def knot_and_loop(n_knot, n_loop, rng):
    """A tight trefoil of n_knot beads (bonds about 1, jittered) and a big
    smooth loop of n_loop beads from its last bead back to its first."""
    t0 = math.acos(1.0 / 8.0)  # highest point of the trefoil
    eps = math.pi / n_knot
    knot = [trefoil(t0 + eps + k * (2 * math.pi - 2 * eps) / (n_knot - 1)) for k in range(n_knot)]
    length = sum(math.dist(knot[k], knot[k - 1]) for k in range(1, n_knot))
    s = (n_knot - 1) / length
    jitter = 0.05
    knot = [tuple(s * v + rng.uniform(-jitter, jitter) for v in p) for p in knot]
    a, b = knot[0], knot[-1]
    w, h = n_loop / 7.0, n_loop / 3.5
    loop = []
    for j in range(n_loop):
        u = (j + 1.0) / (n_loop + 1.0)
        loop.append((b[0] + u * (a[0] - b[0]) + w * math.sin(2 * math.pi * u),
                     b[1] + u * (a[1] - b[1]) + h * math.sin(math.pi * u),
                     b[2] + u * (a[2] - b[2]) + 2.0 * math.sin(3 * math.pi * u)))
    return knot, loop


def knotted_ring(n, rng):
    n_knot = max(30, n // 5)
    n_loop = n - n_knot
    knot, loop = knot_and_loop(n_knot, n_loop, rng)
    shift = rng.randrange(n)  # the knot sits anywhere along the ring
    ring = loop[n_loop // 2:] + knot + loop[:n_loop // 2]
    return ring[shift:] + ring[:shift]


def random_walk_ring(n, rng):
    steps = []
    for _ in range(n // 2):
        z = rng.uniform(-1, 1)
        phi = rng.uniform(0, 2 * math.pi)
        r = math.sqrt(1 - z * z)
        v = (r * math.cos(phi), r * math.sin(phi), z)
        steps += [v, tuple(-c for c in v)]
    rng.shuffle(steps)
    pts, p = [], (0.0, 0.0, 0.0)
    for v in steps:
        pts.append(p)
        p = tuple(p[i] + v[i] for i in range(3))
    return pts


def main():
    kind, n, count, seed, ring_file, lin_file = sys.argv[1:7]
    n, count = int(n), int(count)
    rng = random.Random(int(seed))
    make = knotted_ring if kind == "knot" else random_walk_ring
    with open(ring_file, "w") as fr, open(lin_file, "w") as fl:
        for _ in range(count):
            pts = make(n, rng)
            lines = ["%.6f %.6f %.6f" % q for q in pts]
            fr.write("%d\n%s\n%s\n" % (n + 1, "\n".join(lines), lines[0]))
            fl.write("%d\n%s\n" % (n, "\n".join(lines)))


if __name__ == "__main__":
    main()
