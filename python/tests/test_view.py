"""torvex.view: the page's data decodes to the chains and maps given, table cells keep their text, and the page is the one Torvex_view writes."""
import base64
import importlib
import json
import math
import os
import subprocess
import tempfile
import zlib

import numpy as np
import pandas as pd
import pytest

import torvex
from torvex import view as view_fn

view_mod = importlib.import_module("torvex.view")  # the module; torvex.view is the function
THREE = "/usr/share/javascript/three"
BIN = os.environ.get("TORVEX_BIN_DIR", "")


def decode_coords(e, records, count, b64):
    """The page's decoder, in Python: zigzag varints of differences."""
    raw = zlib.decompress(base64.b64decode(b64)) if b64 else b""
    ints, v, mul = [], 0, 1
    for byte in raw:
        v += (byte & 127) * mul
        mul *= 128
        if not byte & 128:
            ints.append(-(v + 1) // 2 if v % 2 else v // 2)
            v, mul = 0, 1
    assert len(ints) == count
    out, p = [], 0
    for frame, ts, mol, n, mode, prev, lab in records:
        a = np.array(ints[p:p + 3 * n], dtype=np.int64)
        p += 3 * n
        a = out[prev] + a if mode == 1 else np.cumsum(a.reshape(-1, 3), axis=0).reshape(-1)
        out.append(a)
    return [np.ldexp(a.reshape(-1, 3).astype(np.float64), e) for a in out]


def walk(n, seed, scale=1.0):
    rng = np.random.default_rng(seed)
    return np.cumsum(rng.normal(size=(n, 3)), axis=0) * scale


@pytest.mark.parametrize("name,chains", [
    ("one chain", [walk(50, 1)]),
    ("frames that move a little", [walk(40, 2) + 0.01 * k for k in range(4)]),
    ("far from the origin", [walk(30, 3) + 1e9]),
    ("all beads on one point", [np.zeros((5, 3))]),
    ("chains of other lengths", [walk(10, 4), walk(12, 5), walk(10, 6)]),
])
def test_coordinates_come_back_within_half_a_step(name, chains):
    confs = [(k, None, 1, x, -1) for k, x in enumerate(chains)]
    e, records, count, b64 = view_mod.encode_coords(confs)
    step = math.ldexp(1, e)
    bonds = np.linalg.norm(np.diff(chains[0], axis=0), axis=1)
    if bonds.max() > 0:
        assert step <= np.median(bonds) / 128 or step <= np.abs(chains[0]).max() * 2.0 ** -39
    for x, y in zip(chains, decode_coords(e, records, count, b64)):
        assert np.abs(x - y).max() <= step / 2 * (1 + 1e-9)
    if name == "frames that move a little":
        assert [r[4] for r in records] == [0, 1, 1, 1]  # differences to the previous frame
        assert [r[5] for r in records] == [-1, 0, 1, 2]


def test_non_finite_coordinates_are_refused():
    with pytest.raises(ValueError, match="finite"):
        view_mod.encode_coords([(0, None, 1, np.array([[0, 0, 0], [np.nan, 0, 0]]), -1)])


def test_map_cells_and_a_configuration_that_was_not_read():
    rows = [(0, 0, 4, "UN"), (0, 0, 9, "3_1"), (0, 4, 9, "UN"), (1, 2, 5, "4_1")]
    maps, b64 = view_mod.encode_maps(rows, 2)
    cells = zlib.decompress(base64.b64decode(b64))
    assert [(m["conf"], m["ends"], m["knots"], m["offset"]) for m in maps] == [
        (0, [0, 4, 9], ["UN", "3_1"], 0), (1, [2, 5], ["4_1"], 9)]
    assert list(cells[:9]) == [0, 1, 2, 0, 0, 1, 0, 0, 0]  # (start, end) row-major
    assert list(cells[9:]) == [0, 1, 0, 0]
    with pytest.raises(ValueError, match="configuration 2 is not among the 2"):
        view_mod.encode_maps([(2, 0, 1, "UN")], 2)
    with pytest.raises(ValueError, match="40 cells over 80 subchain ends"):
        view_mod.encode_maps([(0, 2 * i, 2 * i + 1, "UN") for i in range(40)], 1)
    with pytest.raises(ValueError, match="configuration 0 are not together"):
        view_mod.encode_maps([(0, 0, 1, "UN"), (1, 0, 1, "UN"), (0, 0, 2, "UN")], 2)


def data_of(page):
    start = page.index('<script id="torvex-data" type="application/json">') + 49
    return json.loads(page[start:page.index("</script>", start)])


@pytest.mark.skipif(not os.path.isdir(THREE), reason="no three.js (libjs-three)")
def test_a_data_frame_keeps_the_table_text_and_the_page_is_self_contained():
    df = pd.DataFrame({"frame": [0, 1], "timestep": [np.nan, np.nan], "molecule": [1, 1],
                       "knot": ["3_1", "UN"], "start": [3.0, np.nan], "end": [7.0, np.nan],
                       "probability": [0.25, np.nan]})
    page = view_fn(df, [walk(20, 7), walk(20, 8)], title="a <b>&")
    d = data_of(page.html)
    assert d["rows"] == [["0", "", "1", "3_1", "3", "7", "0.25"], ["1", "", "1", "UN", "", "", ""]]
    assert d["title"] == "a <b>&" and "a <b>&" not in page.html  # escaped inside the script
    frame = page._repr_html_()
    assert frame.startswith("<iframe srcdoc=\"") and "<script" not in frame
    with tempfile.TemporaryDirectory() as tmp:
        with open(page.save(os.path.join(tmp, "p.html")), encoding="utf-8") as f:
            assert f.read() == page.html


def test_a_missing_library_is_named():
    with pytest.raises(ValueError, match="libjs-three"):
        view_fn(pd.DataFrame({"frame": [0], "molecule": [1], "knot": ["UN"]}), [walk(5, 1)], three="/nonexistent")


@pytest.mark.skipif(not os.path.isdir(THREE), reason="no three.js (libjs-three)")
@pytest.mark.parametrize("ring", [True, False])
def test_same_page_as_the_program(ring):
    prog = os.path.join(BIN, "Torvex_view")
    if not os.path.exists(prog):
        pytest.skip("Torvex_view not built")
    with tempfile.TemporaryDirectory() as d:
        x = np.round(walk(30, 9) * 1024) / 1024
        path = os.path.join(d, "c.dat")
        with open(path, "w") as f:
            for k in range(2):
                pts = list(x + k) + ([x[0] + k] if ring else [])
                f.write("%d\n" % len(pts) + "".join("%.6f %.6f %.6f\n" % tuple(p) for p in pts))
        table = os.path.join(d, "k.tsv")
        with open(table, "w") as f:
            f.write("frame\ttimestep\tmolecule\tbeads\tknot\tsearch\tstart\tend\tlength\n"
                    "0\t\t1\t30\t3_1\tBU\t28\t4\t6\n1\t\t1\t30\tUN\t\t\t\t\n")
        mp = os.path.join(d, "m.tsv")
        with open(mp, "w") as f:
            f.write("configuration\tstart\tend\tknot\tadet1\tadet2\n0\t0\t29\t3_1\t3\t7\n1\t3\t9\tUN\t1\t1\n")
        out = os.path.join(d, "p.html")
        r = subprocess.run([prog, "-o", out, "--title", "t", "--map", mp, "--ring" if ring else "--linear",
                            table, path], capture_output=True, text=True)
        assert r.returncode == 0, r.stderr
        page = torvex.view(table, torvex.read(path, ring=ring), map=mp, ring=ring, title="t")
        with open(out, encoding="utf-8") as f:
            assert f.read() == page.html
        assert [c[3] for c in data_of(page.html)["confs"]] == [30, 30]


def test_a_library_cannot_close_its_script_element():
    prog = os.path.join(BIN, "Torvex_view")
    if not os.path.exists(prog):
        pytest.skip("Torvex_view not built")
    with tempfile.TemporaryDirectory() as d:
        os.makedirs(os.path.join(d, "three", "examples", "js", "controls"))
        with open(os.path.join(d, "three", "three.min.js"), "w") as f:
            f.write('var THREE = {s: "</script><b>"};')
        with open(os.path.join(d, "three", "examples", "js", "controls", "OrbitControls.js"), "w") as f:
            f.write("// </script")
        with open(os.path.join(d, "c.dat"), "w") as f:
            f.write("4\n0 0 0\n1 0 0\n1 1 0\n0 0 0\n")
        with open(os.path.join(d, "k.tsv"), "w") as f:
            f.write("frame\tmolecule\tknot\n0\t1\tUN\n")
        out = os.path.join(d, "p.html")
        r = subprocess.run([prog, "-o", out, "--three", os.path.join(d, "three"), os.path.join(d, "k.tsv"),
                            os.path.join(d, "c.dat")], capture_output=True, text=True)
        assert r.returncode == 0, r.stderr
        page = torvex.view(os.path.join(d, "k.tsv"), torvex.read(os.path.join(d, "c.dat")), title="k.tsv",
                           three=os.path.join(d, "three"))
        with open(out, encoding="utf-8") as f:
            assert f.read() == page.html
        assert 'var THREE = {s: "<\\/script><b>"};\n// <\\/script</script>' in page.html


def test_a_universe_gives_the_frames_and_molecules_of_analyze():
    mda = pytest.importorskip("MDAnalysis")
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
    dumps = [os.path.join(src, "dump.0"), os.path.join(src, "dump.1000")]
    u = mda.Universe(dumps[0], dumps, topology_format="LAMMPSDUMP", format="LAMMPSDUMP")
    table = pd.DataFrame({"frame": [0], "molecule": [1], "knot": ["UN"]})
    if not os.path.isdir(THREE):
        pytest.skip("no three.js (libjs-three)")
    d = data_of(torvex.view(table, u, beads=100).html)
    confs = torvex.read(dumps, beads=100)
    assert [(c[0], c[2], c[3]) for c in d["confs"]] == [(c.frame, c.molecule, len(c.xyz)) for c in confs]
    got = decode_coords(d["step_log2"], d["confs"], d["count"], d["coords"])
    step = math.ldexp(1, d["step_log2"])
    for g, c in zip(got, confs):
        # the same beads, up to the shift of the box origin that MDAnalysis makes (and float32)
        assert np.ptp(g - c.xyz, axis=0).max() < 2 * step + 1e-4
