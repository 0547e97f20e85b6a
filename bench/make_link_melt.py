#!/usr/bin/env python3
"""Ring melts for the linking benchmarks: LAMMPS text dumps (id mol xu yu zu).

Each ring is a closed Gaussian random walk (a random walk with its mean step
taken out, so it closes; bonds about 0.97 long) centred at a random point of a
periodic cubic box sized for the bead density (0.85 by default); rings overlap
each other's space freely, as in a melt without excluded volume. Frames after
the first move every ring's centre by a small random step, so the frames
differ. Same arguments and seed: the same file.

usage: make_link_melt.py OUT RINGS BEADS [FRAMES] [--density RHO] [--seed S]
"""
import argparse

import numpy as np


def ring(rng, beads, bond):
    steps = rng.normal(size=(beads, 3))
    steps -= steps.mean(axis=0)
    steps *= bond / np.sqrt((steps ** 2).sum(axis=1).mean())
    pos = np.cumsum(steps, axis=0)
    return pos - pos.mean(axis=0)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("out")
    ap.add_argument("rings", type=int)
    ap.add_argument("beads", type=int)
    ap.add_argument("frames", type=int, nargs="?", default=1)
    ap.add_argument("--density", type=float, default=0.85)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    rng = np.random.default_rng(a.seed)
    n = a.rings * a.beads
    L = (n / a.density) ** (1.0 / 3.0)
    shapes = [ring(rng, a.beads, 0.97) for _ in range(a.rings)]
    centres = rng.uniform(0, L, size=(a.rings, 3))
    ids = np.arange(1, n + 1)
    mols = np.repeat(np.arange(1, a.rings + 1), a.beads)
    with open(a.out, "w") as f:
        for frame in range(a.frames):
            if frame:
                centres += rng.normal(scale=0.3, size=centres.shape)
            pos = np.concatenate([s + c for s, c in zip(shapes, centres)])
            f.write("ITEM: TIMESTEP\n%d\nITEM: NUMBER OF ATOMS\n%d\n" % (1000 * frame, n))
            f.write("ITEM: BOX BOUNDS pp pp pp\n" + ("0 %.6f\n" % L) * 3)
            f.write("ITEM: ATOMS id mol xu yu zu\n")
            rows = np.column_stack([ids, mols, pos])
            np.savetxt(f, rows, fmt="%d %d %.5f %.5f %.5f")


if __name__ == "__main__":
    main()
