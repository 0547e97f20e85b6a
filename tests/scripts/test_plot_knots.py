#!/usr/bin/python3
"""Renders the three pictures of scripts/plot_knots.py from a small table and
checks that each PNG and SVG is a valid image of the size the script sets.

usage: test_plot_knots.py SOURCE_DIR"""
import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HEADER = ("frame\ttimestep\tmolecule\tbeads\tadet1\tadet2\tknot\tcandidates\tsearch\tstart\tend\t"
          "length\n")
ROWS = [
    "0\t100\t1\t80\t3\t7\t3_1\t3_1\tBU\t10\t40\t30\n",
    "0\t100\t2\t80\t1\t1\tUN\tUN|11n_34|11n_42\t\t\t\t\n",
    "1\t200\t1\t80\t3\t7\t3_1\t3_1\tBU\t70\t12\t22\n",  # through the last bead
    "1\t200\t2\t80\t5\t11\t4_1\t4_1\tBU\t5\t50\t45\n",
    "1\t200\t2\t80\t5\t11\t4_1\t4_1\tTD\t\t\t\n",  # a search that found nothing
    "2\t300\t1\t80\t3\t7\t3_1\t3_1\tBU\t12\t44\t32\n",
    "2\t300\t2\t80\t1\t1\tUN\tUN|11n_34|11n_42\t\t\t\t\n",
]
SIZES = {"position": (1000, 600), "length": (800, 500), "types": (800, 500)}


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path + ": not a PNG"
    assert head[12:16] == b"IHDR", path + ": no IHDR chunk"
    return struct.unpack(">II", head[16:24])


def main():
    src = sys.argv[1]
    with tempfile.TemporaryDirectory() as d:
        table = os.path.join(d, "knots.tsv")
        with open(table, "w") as f:
            f.write(HEADER + "".join(ROWS))
        out = subprocess.run([sys.executable, os.path.join(src, "scripts", "plot_knots.py"),
                              table, "-o", os.path.join(d, "pic")],
                             capture_output=True, text=True)
        assert out.returncode == 0, out.stderr
        for name, size in SIZES.items():
            png = os.path.join(d, "pic_%s.png" % name)
            got = png_size(png)
            assert got == size, "%s: %s, expected %s" % (png, got, size)
            svg = os.path.join(d, "pic_%s.svg" % name)
            root = ET.parse(svg).getroot()
            assert root.tag == "{http://www.w3.org/2000/svg}svg", svg + ": not an SVG"
            assert root.get("width") == "%dpt" % (size[0] * 72 // 100), root.get("width")
        # One knot type in every configuration (its interval ends at exactly 1),
        # drawn under the default prefix: the table's name without its extension.
        one = os.path.join(d, "one.tsv")
        with open(one, "w") as f:
            f.write(HEADER + "".join("%d\t\t1\t80\t3\t7\t3_1\t3_1\tBU\t1\t40\t39\n" % i
                                     for i in range(30)))
        out = subprocess.run([sys.executable, os.path.join(src, "scripts", "plot_knots.py"), one],
                             capture_output=True, text=True)
        assert out.returncode == 0, out.stderr
        assert png_size(os.path.join(d, "one_types.png")) == SIZES["types"]
        # A file that is not a table is refused with its name.
        bad = os.path.join(d, "bad.tsv")
        with open(bad, "w") as f:
            f.write("a\tb\n1\t2\n")
        out = subprocess.run([sys.executable, os.path.join(src, "scripts", "plot_knots.py"), bad],
                             capture_output=True, text=True)
        assert out.returncode != 0 and "bad.tsv: not a Torvex table" in out.stderr, out.stderr
        # Missing, binary and empty tables: a message naming the file, no traceback.
        with open(os.path.join(d, "binary.tsv"), "wb") as f:
            f.write(bytes(range(128, 256)))
        with open(os.path.join(d, "empty.tsv"), "w") as f:
            f.write(HEADER)
        for name, says in (("missing.tsv", "cannot read the table"),
                           ("binary.tsv", "cannot read the table"),
                           ("empty.tsv", "the table has no rows")):
            out = subprocess.run([sys.executable, os.path.join(src, "scripts", "plot_knots.py"),
                                  os.path.join(d, name)], capture_output=True, text=True)
            assert out.returncode == 1 and name + ": " + says in out.stderr, out.stderr
            assert "Traceback" not in out.stderr, out.stderr
    print("plot_knots: all pictures valid")


if __name__ == "__main__":
    main()
