#!/usr/bin/python3
"""Draws the linking pictures of scripts/plot_knots.py --links from a small
Torvex_link summary, checks what they show, and that a file that is not a
summary is refused by name.

usage: test_plot_links.py SOURCE_DIR"""
import importlib.util
import os
import struct
import subprocess
import sys
import tempfile

SUMMARY = ("# frame\ttimestep\trings\ttested\tlinked_pairs\tlinked_rings\tclusters\tlargest\tdegrees\n"
           "0\t0\t4\t3\t2\t3\t1\t3\t0:1,1:2,2:1\n"
           "1\t500\t4\t2\t0\t0\t0\t1\t0:4\n"
           "2\t1000\t4\t3\t1\t2\t1\t2\t0:2,1:2\n")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path + ": not a PNG"
    return struct.unpack(">II", head[16:24])


def main():
    src = sys.argv[1]
    script = os.path.join(src, "scripts", "plot_knots.py")
    sys.dont_write_bytecode = True
    found = importlib.util.spec_from_file_location(
        "torvex_plot", os.path.join(src, "python", "torvex", "plot.py"))
    mod = importlib.util.module_from_spec(found)
    found.loader.exec_module(mod)
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "run_summary.txt")
        with open(path, "w") as f:
            f.write(SUMMARY)
        rows = mod.read_link_summary(path)
        fig = mod.links_over_time(rows)
        ax = fig.axes[0]
        lines = {l.get_label(): l for l in ax.get_lines()}
        assert list(lines["rings in a linked pair"].get_ydata()) == [0.75, 0.0, 0.5]
        assert list(lines["largest cluster"].get_ydata()) == [0.75, 0.25, 0.5]
        assert list(lines["largest cluster"].get_xdata()) == [0, 500, 1000]  # timesteps
        hist = mod.degree_histogram(rows).axes[0]
        heights = [round(p.get_height(), 6) for p in hist.patches]
        assert heights == [round(7 / 12, 6), round(4 / 12, 6), round(1 / 12, 6)], heights
        out = subprocess.run([sys.executable, script, "--links", path], capture_output=True, text=True)
        assert out.returncode == 0, out.stderr
        for name in ("links", "degrees"):
            w, h = png_size(os.path.join(d, "run_summary_%s.png" % name))
            assert w > 300 and h > 300
            assert os.path.exists(os.path.join(d, "run_summary_%s.svg" % name))
        bad = os.path.join(d, "table.tsv")
        with open(bad, "w") as f:
            f.write("frame\ttimestep\tring_a\n0\t0\t1\n")
        out = subprocess.run([sys.executable, script, "--links", bad], capture_output=True, text=True)
        assert out.returncode != 0 and bad in out.stderr and "summary" in out.stderr, out.stderr
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
