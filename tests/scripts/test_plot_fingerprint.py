#!/usr/bin/python3
"""Renders the fingerprint picture of scripts/plot_knots.py from a small map
(an open chain of 12 beads with a trefoil block, a ring in configuration 1)
and checks the image and the core it marks.

usage: test_plot_fingerprint.py SOURCE_DIR"""
import importlib.util
import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HEADER = "configuration\tstart\tend\tknot\tadet1\tadet2\n"


def open_chain_rows():
    # subchains starting at or before 2 and ending at or after 9 are trefoils
    rows = []
    for s in range(12):
        for e in range(s + 1, 12):
            k = ("3_1", 3, 7) if s <= 2 and e >= 9 else ("UN", 1, 1)
            rows.append("0\t%d\t%d\t%s\t%d\t%d\n" % (s, e, *k))
    return rows


def ring_rows():
    rows = []
    for s in range(8):
        for e in range(8):
            if s != e:
                n = e - s if e > s else e + 8 - s
                k = ("4_1", 5, 11) if n >= 5 else ("UN", 1, 1)
                rows.append("1\t%d\t%d\t%s\t%d\t%d\n" % (s, e, *k))
    return rows


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path + ": not a PNG"
    return struct.unpack(">II", head[16:24])


def main():
    src = sys.argv[1]
    script = os.path.join(src, "scripts", "plot_knots.py")
    sys.dont_write_bytecode = True  # no __pycache__ in the repository
    found = importlib.util.spec_from_file_location(
        "torvex_plot", os.path.join(src, "python", "torvex", "plot.py"))
    mod = importlib.util.module_from_spec(found)
    found.loader.exec_module(mod)
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "k_map.tsv")
        with open(path, "w") as f:
            f.write(HEADER + "".join(open_chain_rows() + ring_rows()))
        # the core is the shortest trefoil cell: 2..9; the ring's the shortest 4_1 arc
        assert mod.fingerprint_core(mod.read_map(path, "0")[1]) == ("3_1", (2, 9, "3_1"))
        assert mod.fingerprint_core(mod.read_map(path, "1")[1]) == ("4_1", (0, 5, "4_1"))
        # a trefoil cell cut off by unknotted neighbours (one closure's
        # accident) is not the core, nor a block cell of a trefoil held by
        # fewer than half of the random closures
        cells = mod.read_map(path, "0")[1]
        lone = [(s, e, "3_1" if (s, e) == (4, 7) else k) for s, e, k in cells]
        assert mod.fingerprint_core(lone) == ("3_1", (2, 9, "3_1"))
        held = {(s, e): 0.4 if (s, e) == (2, 9) else 0.9 for s, e, _ in cells}
        assert mod.fingerprint_core(cells, held) == ("3_1", (1, 9, "3_1"))
        for conf, extra in (("0", []), ("1", ["--configuration", "1"])):
            out = subprocess.run([sys.executable, script, "--fingerprint", path,
                                  "-o", os.path.join(d, "c" + conf)] + extra,
                                 capture_output=True, text=True)
            assert out.returncode == 0, out.stderr
            assert png_size(os.path.join(d, "c%s_fingerprint.png" % conf)) == (700, 600)
            root = ET.parse(os.path.join(d, "c%s_fingerprint.svg" % conf)).getroot()
            assert root.tag == "{http://www.w3.org/2000/svg}svg"
        # default prefix: the map's name without its extension
        out = subprocess.run([sys.executable, script, "--fingerprint", path],
                             capture_output=True, text=True)
        assert out.returncode == 0 and os.path.exists(os.path.join(d, "k_map_fingerprint.png"))
        # not a map, an absent configuration: a message naming the file
        bad = os.path.join(d, "bad.tsv")
        with open(bad, "w") as f:
            f.write("a\tb\n1\t2\n")
        for args, says in ((["--fingerprint", bad], "bad.tsv: not a Torvex map"),
                           (["--fingerprint", path, "--configuration", "7"],
                            "k_map.tsv: no configuration 7 in the map")):
            out = subprocess.run([sys.executable, script] + args, capture_output=True, text=True)
            assert out.returncode == 1 and says in out.stderr, out.stderr
            assert "Traceback" not in out.stderr, out.stderr
    print("ok")


if __name__ == "__main__":
    main()
