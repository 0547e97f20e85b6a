#!/usr/bin/python3
"""Size and speed of a knot view page: a LAMMPS dump of ten 1000-bead trefoil
rings over 100 frames (every bead jiggled anew each frame, the rings drifting
and turning) and a table whose knotted arc moves along each ring; the page of
Torvex_view is opened in headless Chromium (software WebGL) and timed from
navigation to the first frame drawn, then for frame changes.

usage: bench/view_speed.py BIN_DIR [--frames 100] [--rings 10] [--beads 1000] [--keep DIR]"""
import argparse
import math
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))


def trefoil(n):
    t = np.linspace(0, 2 * np.pi, n, endpoint=False)
    x = np.c_[np.sin(t) + 2 * np.sin(2 * t), np.cos(t) - 2 * np.cos(2 * t), -np.sin(3 * t)]
    bond = np.linalg.norm(np.diff(np.vstack([x, x[:1]]), axis=0), axis=1).mean()
    return x / bond  # unit bonds


def write_dump(path, frames, rings, beads, seed=1):
    rng = np.random.default_rng(seed)
    base = trefoil(beads)
    side = math.ceil(math.sqrt(rings))
    gap = 2.5 * np.abs(base).max()
    with open(path, "w") as f:
        for k in range(frames):
            f.write("ITEM: TIMESTEP\n%d\nITEM: NUMBER OF ATOMS\n%d\n" % (1000 * k, rings * beads))
            f.write("ITEM: BOX BOUNDS pp pp pp\n0 1000\n0 1000\n0 1000\nITEM: ATOMS id mol xu yu zu\n")
            a = 0.005 * k
            rot = np.array([[math.cos(a), -math.sin(a), 0], [math.sin(a), math.cos(a), 0], [0, 0, 1]])
            for m in range(rings):
                shift = np.array([gap * (m % side), gap * (m // side), 0.05 * k * m])
                x = base @ rot.T + shift + rng.normal(scale=0.12, size=base.shape)
                ids = m * beads + np.arange(beads) + 1
                f.write("".join("%d %d %.5f %.5f %.5f\n" % (i, m + 1, *p) for i, p in zip(ids, x)))


def write_table(path, frames, rings, beads):
    with open(path, "w") as f:
        f.write("frame\ttimestep\tmolecule\tbeads\tadet1\tadet2\tknot\tcandidates\tsearch\tstart\tend\tlength\n")
        for k in range(frames):
            for m in range(rings):
                s = (100 + 7 * k + 37 * m) % beads
                e = (s + beads // 3) % beads
                f.write("%d\t%d\t%d\t%d\t3\t7\t3_1\t3_1\tBU\t%d\t%d\t%d\n" % (k, 1000 * k, m + 1, beads, s, e, beads // 3))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bindir")
    ap.add_argument("--frames", type=int, default=100)
    ap.add_argument("--rings", type=int, default=10)
    ap.add_argument("--beads", type=int, default=1000)
    ap.add_argument("--keep")
    a = ap.parse_args()
    sys.path.insert(0, os.path.join(HERE, "..", "tests", "scripts"))
    sys.dont_write_bytecode = True
    import view_browser
    if not view_browser.find_chromium():
        sys.exit("no /usr/bin/chromium")
    with tempfile.TemporaryDirectory() as tmp:
        d = a.keep or tmp
        dump, table, page = (os.path.join(d, n) for n in ("rings.lammpstrj", "knots.tsv", "rings.html"))
        write_dump(dump, a.frames, a.rings, a.beads)
        write_table(table, a.frames, a.rings, a.beads)
        t0 = time.time()
        subprocess.run([os.path.join(a.bindir, "Torvex_view"), "-o", page, table, dump], check=True)
        t_write = time.time() - t0
        size = os.path.getsize(page)
        with view_browser.Browser() as b:
            b.open(page)  # warm the browser's caches once
            t_open = b.open(page)
            # a pixel read waits until the frame is really drawn
            ms = b.evaluate("(function(){const T=window.__torvex;const c=document.getElementById('c3d');"
                            "const gl=c.getContext('webgl2')||c.getContext('webgl');const px=new Uint8Array(4);"
                            "const t=performance.now();for(let i=1;i<=20;i++){T.setFrame(i);"
                            "gl.readPixels(0,0,1,1,gl.RGBA,gl.UNSIGNED_BYTE,px);}return (performance.now()-t)/20})()")
            errors = b.errors() + b.evaluate("window.__torvex.errors")
            requests = b.requests()
        print("frames\trings\tbeads\tpage_MB\twrite_s\topen_render_s\tframe_change_ms\terrors\trequests")
        print("%d\t%d\t%d\t%.2f\t%.2f\t%.2f\t%.0f\t%d\t%d" % (a.frames, a.rings, a.beads, size / 1e6, t_write,
                                                             t_open, ms, len(errors), len(requests)))
        if errors:
            print("\n".join(errors))


if __name__ == "__main__":
    main()
