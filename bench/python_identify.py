#!/usr/bin/python3
"""python_identify.py BIN [RINGS] [BEADS]: the time to identify RINGS rings of
BEADS beads (default 10000 x 300) from one numpy array with torvex.identify,
against Torvex_identify on the same rings in one file (alone, -j 1 and -j 0),
and whether they give the same lines. Needs the package on PYTHONPATH
(build/python) and the programs in BIN (build/bin)."""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

import torvex


def rings(n, beads, seed=1):
    """Torus knots (unknot, trefoil, cinquefoil) with noise, turned at random."""
    rng = np.random.default_rng(seed)
    t = np.linspace(0, 2 * np.pi, beads, endpoint=False)
    out = np.empty((n, beads, 3))
    for i in range(n):
        p, q = [(1, 2), (2, 3), (2, 5)][i % 3]
        r = 2 + np.cos(q * t)
        x = np.c_[r * np.cos(p * t), r * np.sin(p * t), -np.sin(q * t)] * 10
        x += rng.normal(scale=0.05, size=x.shape)
        a, _ = np.linalg.qr(rng.normal(size=(3, 3)))
        out[i] = x @ a
    return out


def main(argv):
    bin_dir = argv[0]
    n = int(argv[1]) if len(argv) > 1 else 10000
    beads = int(argv[2]) if len(argv) > 2 else 300
    xyz = rings(n, beads)
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "rings.dat")
        with open(path, "w") as f:
            for x in xyz:
                f.write("%d\n" % (beads + 1))
                for p in np.r_[x, x[:1]]:
                    f.write("%.17g %.17g %.17g\n" % tuple(p))
        times = {}
        outs = {}
        for label, extra in (("Torvex_identify", []), ("Torvex_identify -j 1", ["-j", "1"]),
                             ("Torvex_identify -j 0", ["-j", "0"])):
            t0 = time.perf_counter()
            r = subprocess.run([os.path.join(bin_dir, "Torvex_identify"), "-r", "1"] + extra +
                               [path], capture_output=True, text=True, check=True)
            times[label] = time.perf_counter() - t0
            outs[label] = [l for l in r.stdout.splitlines() if not l.startswith("#")]
        t0 = time.perf_counter()
        ks = torvex.identify(xyz, seed=1)
        times["torvex.identify (one array)"] = time.perf_counter() - t0
        t0 = time.perf_counter()
        for i in range(min(n, 2000)):
            torvex.identify(xyz[i], seed=torvex.stream_seed(1, i))
        times["torvex.identify per ring (2000 calls, scaled)"] = (
            (time.perf_counter() - t0) * n / min(n, 2000))
    lines = ["%d\t%d %d\t%s" % (i, k.adet1, k.adet2, k.name) for i, k in enumerate(ks)]
    base = times["Torvex_identify"]
    print("| %d rings of %d beads | seconds | vs Torvex_identify |" % (n, beads))
    print("|---|---|---|")
    for label, s in times.items():
        print("| %s | %.2f | %.2fx |" % (label, s, s / base))
    print("same lines as Torvex_identify -j 1: %s" % (lines == outs["Torvex_identify -j 1"]))
    print("same lines as Torvex_identify -j 0: %s" % (lines == outs["Torvex_identify -j 0"]))


if __name__ == "__main__":
    main(sys.argv[1:])
