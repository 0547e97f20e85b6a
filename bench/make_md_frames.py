#!/usr/bin/env python3
"""MD-like frames for bench/workers.sh: one ring with a loose trefoil.

usage: make_md_frames.py FRAMES BEADS SEED OUTFILE

A (2,3) torus knot of BEADS beads spread over the whole ring, deformed
frame by frame by a few slowly drifting long-wavelength modes plus a
small thermal jitter, so that consecutive frames look like snapshots of one
simulated ring (a generated stand-in for a LAMMPS trajectory).
"""
import math
import random
import sys


def main():
    frames, beads, seed, out = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    rng = random.Random(seed)
    modes = 4
    amp = [[rng.gauss(0.0, 0.6) for _ in range(6)] for _ in range(modes)]
    scale = beads / (2 * math.pi * 4.5)  # bond length about one
    with open(out, "w") as f:
        for _ in range(frames):
            for m in range(modes):  # slow drift of the deformation
                amp[m] = [0.95 * a + rng.gauss(0.0, 0.15) for a in amp[m]]
            pts = []
            for i in range(beads):
                t = 2 * math.pi * i / beads
                r = 2.0 + math.cos(3 * t)
                p = [r * math.cos(2 * t), r * math.sin(2 * t), -math.sin(3 * t)]
                for m in range(modes):
                    k = m + 1
                    for c in range(3):
                        p[c] += 0.25 * (amp[m][2 * c] * math.cos(k * t) +
                                        amp[m][2 * c + 1] * math.sin(k * t))
                pts.append([scale * v + rng.gauss(0.0, 0.15) for v in p])
            f.write("%d\n" % (beads + 1))
            for p in pts + [pts[0]]:
                f.write("%.6f %.6f %.6f\n" % tuple(p))


if __name__ == "__main__":
    main()
