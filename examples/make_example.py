#!/usr/bin/env python3
"""Writes the bundled examples in the coordinate format.

examples/rings.dat, three rings:

0: an unknotted wavy circle of 150 beads;
1: a smooth big loop of 140 beads with a tight trefoil of 60 beads tied in
   beads 70-129;
2: the same construction with a tight figure-eight knot (4_1) of 80 beads
   tied in beads 60-139 of a loop of 120 beads.
examples/chains.dat, two open chains:
0: the trefoil ring above cut open in the middle of its loop (200 beads,
   trefoil in beads 70-129);
1: an unknotted open arc of 100 beads.
examples/dump.0 and examples/dump.1000, a LAMMPS dump series (one snapshot
each, columns id type x y z ix iy iz, periodic box -15..15) of two rings of
100 beads: a trefoil of 50 beads tied into a loop of 50, and a circle; the
second snapshot is the first moved by (1, 2, 3).
Run from anywhere: python3 examples/make_example.py
"""
import math
import os


def trefoil(t):
    return (math.sin(t) + 2 * math.sin(2 * t),
            math.cos(t) - 2 * math.cos(2 * t),
            -math.sin(3 * t))


def figure_eight(t):
    return ((2 + math.cos(2 * t)) * math.cos(3 * t),
            (2 + math.cos(2 * t)) * math.sin(3 * t),
            math.sin(4 * t))


def open_knot(curve, n):
    """n beads along the closed curve, opened at its highest point (largest
    y), scaled to bonds of about one unit."""
    fine = [curve(2 * math.pi * k / 4000) for k in range(4000)]
    top = max(range(4000), key=lambda k: fine[k][1])
    t0 = 2 * math.pi * top / 4000
    eps = math.pi / n
    pts = [curve(t0 + eps + k * (2 * math.pi - 2 * eps) / (n - 1)) for k in range(n)]
    length = sum(math.dist(pts[k], pts[k - 1]) for k in range(1, n))
    s = (n - 1) / length
    return [tuple(s * v for v in p) for p in pts]


def knotted_ring(curve, n_knot, n_loop):
    """Big loop leaving the knot upwards; the ring starts mid-loop."""
    knot = open_knot(curve, n_knot)
    a, b = knot[0], knot[-1]
    w, h = n_loop / 7.0, n_loop / 3.5
    loop = []
    for j in range(n_loop):
        u = (j + 1.0) / (n_loop + 1.0)
        loop.append((b[0] + u * (a[0] - b[0]) + w * math.sin(2 * math.pi * u),
                     b[1] + u * (a[1] - b[1]) + h * math.sin(math.pi * u),
                     b[2] + u * (a[2] - b[2])))
    half = n_loop // 2
    return loop[half:] + knot + loop[:half]


def circle(n):
    r = n / (2 * math.pi)
    return [(r * math.cos(2 * math.pi * i / n), r * math.sin(2 * math.pi * i / n),
             0.3 * math.sin(6 * math.pi * i / n)) for i in range(n)]


def ring_text(pts):
    lines = ["%.6f %.6f %.6f" % p for p in pts]
    return "%d\n" % (len(pts) + 1) + "\n".join(lines + [lines[0]]) + "\n"


def linear_text(pts):
    return "%d\n" % len(pts) + "".join("%.6f %.6f %.6f\n" % p for p in pts)


def open_arc(n):
    r = n / math.pi
    return [(r * math.cos(math.pi * i / n), r * math.sin(math.pi * i / n),
             0.2 * math.sin(5 * math.pi * i / n)) for i in range(n)]


def dump_text(rings, step, box):
    """One LAMMPS dump snapshot: coordinates wrapped into -box..box."""
    edge = 2.0 * box
    atoms = []
    for w, ring in enumerate(rings):
        for b, p in enumerate(ring):
            image = [math.floor((v + box) / edge) for v in p]
            wrapped = [v - edge * i for v, i in zip(p, image)]
            atoms.append("%d 1 %.6f %.6f %.6f %d %d %d" %
                         (w * len(ring) + b + 1, *wrapped, *image))
    head = ["ITEM: TIMESTEP", "%d" % step, "ITEM: NUMBER OF ATOMS", "%d" % len(atoms),
            "ITEM: BOX BOUNDS pp pp pp"] + ["%g %g" % (-box, box)] * 3
    return "\n".join(head + ["ITEM: ATOMS id type x y z ix iy iz"] + atoms) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "rings.dat"), "w") as f:
        f.write(ring_text(circle(150)))
        f.write(ring_text(knotted_ring(trefoil, 60, 140)))
        f.write(ring_text(knotted_ring(figure_eight, 80, 120)))
    with open(os.path.join(here, "chains.dat"), "w") as f:
        f.write(linear_text(knotted_ring(trefoil, 60, 140)))
        f.write(linear_text(open_arc(100)))
    rings = [knotted_ring(trefoil, 50, 50), circle(100)]
    for k, shift in enumerate([(0, 0, 0), (1, 2, 3)]):
        moved = [[tuple(v + d for v, d in zip(p, shift)) for p in ring] for ring in rings]
        with open(os.path.join(here, "dump.%d" % (1000 * k)), "w") as f:
            f.write(dump_text(moved, 1000 * k, 15))
    print(here)


if __name__ == "__main__":
    main()
