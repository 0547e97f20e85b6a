#!/usr/bin/python3
"""Renders the three pictures of scripts/plot_knots.py from a small table and
checks that each PNG and SVG is a valid image of the size the script sets.

usage: test_plot_knots.py SOURCE_DIR"""
import importlib.util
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


def load_plot(src):
    """The drawing the script runs: python/torvex/plot.py, loaded alone."""
    sys.dont_write_bytecode = True  # no __pycache__ in the repository
    found = importlib.util.spec_from_file_location(
        "torvex_plot", os.path.join(src, "python", "torvex", "plot.py"))
    mod = importlib.util.module_from_spec(found)
    found.loader.exec_module(mod)
    return mod


# Molecule 1 (a ring of 80): an arc through bead 0, then a tie of two equal
# arcs, then unknotted, then knotted again with the search finding nothing.
# Molecule 2: unknotted throughout. A candidates column after knot, as a
# newer table has it: columns are read by name.
STORY = ("frame\ttimestep\tmolecule\tbeads\tadet1\tadet2\tknot\tcandidates\tsearch\tstart"
         "\tend\tlength\n"
         "0\t\t1\t80\t3\t7\t3_1\t1\tBU\t70\t12\t22\n"
         "0\t\t2\t80\t1\t1\tUN\t1\t\t\t\t\n"
         "1\t\t1\t80\t3\t7\t3_1\t1\tBU\t10\t40\t30\n"
         "1\t\t1\t80\t3\t7\t3_1\t1\tBU\t45\t75\t30\n"
         "1\t\t2\t80\t1\t1\tUN\t1\t\t\t\t\n"
         "2\t\t1\t80\t1\t1\tUN\t1\t\t\t\t\n"
         "2\t\t2\t80\t1\t1\tUN\t1\t\t\t\t\n"
         "3\t\t1\t80\t3\t7\t3_1\t1\tBU\t\t\t\n"
         "3\t\t2\t80\t1\t1\tUN\t1\t\t\t\t\n")


def check_honest_pictures(src, d, run):
    pk = load_plot(src)
    path = os.path.join(d, "story.tsv")
    with open(path, "w") as f:
        f.write(STORY)
    rows = pk.read_table(path)
    bands = pk.position_bands(rows, "BU", "1")
    # The wrapped arc is one band from 70 to 12 + 80, not two pieces.
    assert bands[0] == ("arc", 0.0, 70, 92, "3_1"), bands
    # The tie: the first arc drawn, the tie marked, not one full column.
    assert bands[1] == ("arc", 1.0, 10, 40, "3_1") and bands[2] == ("tie", 1.0, 2), bands
    # The knotted molecule unknots in frame 2; in frame 3 the search found nothing.
    assert bands[3] == ("unknotted", 2.0) and bands[4] == ("missed", 3.0), bands
    assert len(bands) == 5, bands
    # Unknotted throughout: nothing to draw (the panel says so).
    assert pk.position_bands(rows, "BU", "2") == [], pk.position_bands(rows, "BU", "2")
    # A colour per knot type, whatever else the table holds.
    assert pk.colours(["4_1", "3_1", "UN"])["3_1"] == pk.colours(["3_1"])["3_1"]
    assert pk.colours(["5_2", "9_42"])["9_42"] == pk.colours(["9_42", "UN"])["9_42"]
    # Fractions: over all configurations, the summary's interval, with
    # per-molecule fractions.
    confs = pk.configurations(rows)
    frac, ci, per_mol, method = pk.type_fractions(confs, ["3_1", "UN"])
    assert abs(frac["3_1"] - 3 / 8) < 1e-12, frac
    assert per_mol["3_1"] == [0.75, 0.0], per_mol
    assert "Wilson" in method and "summary" in method, method
    assert ci["3_1"][0] <= frac["3_1"] <= ci["3_1"][1], ci
    # The whole script on it, and the legend saying which interval it is.
    out = run([path, "-o", os.path.join(d, "story")])
    assert out.returncode == 0, out.stderr
    with open(os.path.join(d, "story_types.svg")) as f:
        assert "Wilson interval over 8 configurations" in f.read()
    # An identify-only table: the knot type over time, not "no knotted arcs".
    ident = os.path.join(d, "ident.tsv")
    with open(ident, "w") as f:
        f.write(HEADER + "".join("%d\t\t1\t80\t3\t7\t%s\t\t\t\t\n" % (i, k)
                                 for i, k in enumerate(["3_1", "3_1", "UN", "3_1"])))
    out = run([ident, "-o", os.path.join(d, "ident")])
    assert out.returncode == 0, out.stderr
    with open(os.path.join(d, "ident_position.svg")) as f:
        text = f.read()
    assert "Knot type over time" in text and "no knotted arcs" not in text
    # ... and no length picture (no arcs to measure), which the script says.
    assert not os.path.exists(os.path.join(d, "ident_length.png"))
    assert out.stderr == "no length picture: the table holds no knotted arcs\n", out.stderr
    # Pictures that cannot be written: one line naming the folder and why.
    cases = [(os.path.join(d, "nodir", "k"), os.path.join(d, "nodir") + ": cannot write the "
              "pictures there (no such folder)")]
    if os.geteuid() != 0:  # root writes into read-only folders all the same
        ro = os.path.join(d, "ro")
        os.mkdir(ro, 0o555)
        cases.append((os.path.join(ro, "k"), ro + ": cannot write the pictures there "
                      "(permission denied)"))
    for prefix, says in cases:
        out = run([path, "-o", prefix])
        assert out.returncode == 1 and out.stderr == says + "\n", out.stderr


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
        check_honest_pictures(src, d, lambda args: subprocess.run(
            [sys.executable, os.path.join(src, "scripts", "plot_knots.py")] + args,
            capture_output=True, text=True))
    print("plot_knots: all pictures valid")


if __name__ == "__main__":
    main()
