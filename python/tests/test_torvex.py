"""The torvex package: the programs' results for the same seed, input checks, trajectories, structures, plots."""
import os
import subprocess
import tempfile

import numpy as np
import pytest

import torvex

BIN = os.environ.get("TORVEX_BIN_DIR", "")


def program(name, args, cwd):
    path = os.path.join(BIN, name)
    if not os.path.exists(path):
        pytest.skip("program %s not built" % path)
    return subprocess.run([path] + args, cwd=cwd, capture_output=True, text=True)


def grid(x):
    """Coordinates on a 1/1024 grid: exact in float32, in text and in doubles."""
    return np.round(np.asarray(x, dtype=np.float64) * 1024) / 1024


def trefoil(n=120, scale=3.0, shift=(0, 0, 0)):
    t = np.linspace(0, 2 * np.pi, n, endpoint=False)
    x = np.c_[np.sin(t) + 2 * np.sin(2 * t), np.cos(t) - 2 * np.cos(2 * t), -np.sin(3 * t)]
    return grid(scale * x + np.asarray(shift))


def figure_eight(n=150, scale=3.0):
    t = np.linspace(0, 2 * np.pi, n, endpoint=False)
    x = np.c_[(2 + np.cos(2 * t)) * np.cos(3 * t), (2 + np.cos(2 * t)) * np.sin(3 * t),
              np.sin(4 * t)]
    return grid(scale * x)


def circle(n=120, r=5.0, shift=(0, 0, 0)):
    t = np.linspace(0, 2 * np.pi, n, endpoint=False)
    return grid(np.c_[r * np.cos(t), r * np.sin(t), 0.3 * np.sin(2 * t)] + np.asarray(shift))


def write_coords(path, chains, ring):
    with open(path, "w") as f:
        for x in chains:
            rows = list(x) + ([x[0]] if ring else [])
            f.write("%d\n" % len(rows))
            for p in rows:
                f.write("%.17g %.17g %.17g\n" % tuple(p))


def data_lines(path):
    with open(path) as f:
        return [l.rstrip("\n") for l in f if not l.startswith("#")]


def line_of(index, res, search):
    if not res.knot.knotted:
        return "%d \t1 1\tUN\t -1 -1 -1 " % index
    line = "%d " % index
    for a in res.searches[search]:
        line += "\t%d %d\t%s\t %d %d %d \t" % (a.knot.adet1, a.knot.adet2, a.knot.name, a.start,
                                               a.end, a.length)
    return line


@pytest.mark.parametrize("ring,prog,chain", [(True, "Torvex_ring", "trefoil"),
                                             (False, "Torvex_linear", "open_trefoil")])
@pytest.mark.parametrize("refine", [False, True])
def test_locate_gives_the_programs_arcs(tmp_path, ring, prog, chain, refine):
    x = trefoil()  # open: cut between its last and first bead
    write_coords(tmp_path / "one.dat", [x], ring)
    args = ["-b", "-t", "-u", "-r", "13"] + (["-e"] if refine else []) + ["one.dat"]
    assert program(prog, args, tmp_path).returncode == 0
    res = torvex.locate(x, ring=ring, searches=("BU", "TD", "UNS"), refine=refine, seed=13)
    assert res.knot.name == "3_1"
    for s in ("BU", "TD", "UNS"):
        assert line_of(0, res, s) == data_lines(tmp_path / ("%s__one.dat" % s))[0]


def test_identify_gives_torvex_identify_alone_and_with_streams(tmp_path):
    rings = [trefoil(150), figure_eight(150), circle(150)]
    write_coords(tmp_path / "r.dat", rings, True)
    out = program("Torvex_identify", ["-r", "9", "-j", "2", "r.dat"], tmp_path).stdout
    lines = [l for l in out.splitlines() if not l.startswith("#")]
    ks = torvex.identify(np.stack(rings), seed=9)
    assert ["%d\t%d %d\t%s" % (i, k.adet1, k.adet2, k.name) for i, k in enumerate(ks)] == lines
    assert [k.name for k in ks] == ["3_1", "4_1", "UN"]
    for i, x in enumerate(rings):
        assert torvex.identify(x, seed=torvex.stream_seed(9, i)) == ks[i]
    write_coords(tmp_path / "one.dat", rings[1:2], True)
    one = program("Torvex_identify", ["-r", "4", "one.dat"], tmp_path).stdout
    k = torvex.identify(rings[1], seed=4)
    assert "0\t%d %d\t%s\n" % (k.adet1, k.adet2, k.name) in one


def test_any_float_array_layout_gives_the_same_answer():
    x = trefoil()
    want = torvex.locate(x, seed=5)
    for a in (x.astype(np.float32), np.asfortranarray(x), np.asfortranarray(x.astype(np.float32)),
              x[::-1][::-1], x.tolist()):
        assert torvex.locate(a, seed=5) == want
    assert torvex.identify(x.astype(np.float32)).name == "3_1"
    assert torvex.close(x[:50]).dtype == np.float64


@pytest.mark.parametrize("xyz,message", [
    (np.zeros((5, 2)), "(N, 3) array"),
    (np.zeros(9), "(N, 3) array"),
    (np.array([[0, 0, 0], [1, 0, 0], [np.nan, 0, 0]], float), "not finite at bead 2"),
    (np.array([[0, 0, 0], [1, 0, 0]], float), "at least 3 beads"),
    (np.array([[0, 0, 0], [2, 2, 0], [2, 0, 0], [0, 2, 0], [-1, 1, 1]], float),
     "the bonds from beads 0 and 2 meet in space"),
    (np.array([["a", "b", "c"]] * 4), "must hold numbers"),
])
def test_bad_input_raises_value_error(xyz, message):
    for call in (torvex.identify, torvex.locate):
        with pytest.raises(ValueError, match=message.replace("(", r"\(").replace(")", r"\)")):
            call(xyz)


def test_refusals_of_the_core_are_value_errors_and_the_library_goes_on():
    x = trefoil()
    with pytest.raises(ValueError, match=r"^Out of boundaries search starting point\. "
                                         r"\(configuration 0, 120 beads, bracket 500\.\.-2\)$"):
        torvex.locate(x, bracket=(500, None))
    with pytest.raises(ValueError, match="Chain too small for the knot searches"):
        torvex.locate(x * 1e-160)
    with pytest.raises(ValueError, match="unknown search"):
        torvex.locate(x, searches=("XX",))
    with pytest.raises(ValueError, match="no table row"):
        torvex.table_row(893)
    assert torvex.locate(x, bracket=(10, 100)).knot.name == "3_1"


def test_results_and_tables():
    r = torvex.locate(trefoil(), searches=("TD",), seed=2)
    assert list(r.searches) == ["TD"]
    a = r.searches["TD"][0]
    assert 0 <= a.start < 120 and 0 <= a.end < 120 and 0 < a.length < 120
    assert a.knot.knotted and r.beads == 120 and r.simplified_beads <= 120
    assert not torvex.locate(circle()).knot.knotted
    assert torvex.table_size() == 893 and torvex.table_row(0).name == "UN"
    assert torvex.table_lookup(3, 7)[0].name == "3_1"
    assert torvex.contact(trefoil()) is None


def test_close_keeps_the_beads_and_the_knot():
    x = trefoil()  # open between its last and first bead
    ring = torvex.close(x, seed=3)
    assert ring.shape[1] == 3 and ring.shape[0] >= len(x)  # ends this close: a bridge
    assert len(torvex.close(x[20:], seed=3)) > len(x) - 20  # farther: an out-of-hull path
    assert np.array_equal(ring[:len(x)], x)
    assert torvex.identify(ring).name == torvex.identify(x, ring=False).name == "3_1"


# ---- trajectories -------------------------------------------------------

BOX = 32.0


def write_dump(path, frames):
    """A LAMMPS text dump: per frame a list of chains (wrapped into the box
    with image flags)."""
    with open(path, "w") as f:
        for step, chains in frames:
            atoms = np.concatenate(chains)
            f.write("ITEM: TIMESTEP\n%d\nITEM: NUMBER OF ATOMS\n%d\n" % (step, len(atoms)))
            f.write("ITEM: BOX BOUNDS pp pp pp\n" + ("0 %g\n" % BOX) * 3)
            f.write("ITEM: ATOMS id type x y z ix iy iz\n")
            img = np.floor(atoms / BOX).astype(int)
            w = atoms - img * BOX
            for i, (p, n) in enumerate(zip(w, img)):
                f.write("%d 1 %.17g %.17g %.17g %d %d %d\n" % (i + 1, *p, *n))


@pytest.fixture(scope="module")
def dump(tmp_path_factory):
    d = tmp_path_factory.mktemp("dump")
    frames = [(0, [trefoil(shift=(10, 10, 10)), circle(shift=(20, 20, 20))]),
              (100, [circle(shift=(10, 10, 10)), trefoil(shift=(20, 20, 20))]),
              (200, [trefoil(shift=(30, 16, 16)), circle(shift=(16, 16, 16))])]
    path = d / "run.lammpstrj"
    write_dump(path, frames)
    return d, path


def universe(path):
    mda = pytest.importorskip("MDAnalysis")
    return mda.Universe(str(path), format="LAMMPSDUMP")


def test_analyze_gives_the_programs_table(dump):
    d, path = dump
    r = program("Torvex_ring", ["-b", "-t", "-n", "120", "-j", "1", "-r", "21", "-o", "t.tsv",
                                path.name], d)
    assert r.returncode == 0, r.stderr
    import pandas as pd
    want = pd.read_csv(d / "t.tsv", sep="\t", dtype=str, keep_default_na=False)
    df = torvex.analyze(universe(path), beads=120, searches=("BU", "TD"), seed=21)
    assert list(df.columns) == torvex.TABLE_COLUMNS
    cols = ["frame", "molecule", "beads", "adet1", "adet2", "knot", "search", "start", "end",
            "length"]
    got = df[cols].astype(str).replace({"<NA>": "", "None": ""})
    assert got.values.tolist() == want[cols].values.tolist()
    assert df["knot"].tolist()[:1] == ["3_1"] and set(df["knot"]) == {"3_1", "UN"}
    assert df["start"].dtype == "Int64"


def test_analyze_unwraps_and_does_not_depend_on_workers(dump):
    d, path = dump
    u = universe(path)
    one = torvex.analyze(u, beads=120, searches=("BU",), refine=True, seed=4, workers=1)
    two = torvex.analyze(u, beads=120, searches=("BU",), refine=True, seed=4, workers=2, chunk=1)
    assert one.equals(two)
    # Frame 2's trefoil crosses the box: its arcs are those of the whole chain.
    whole = torvex.locate(trefoil(shift=(30, 16, 16)), searches=("BU",), refine=True,
                          seed=torvex.stream_seed(4, 4))
    rows = one[(one.frame == 2) & (one.molecule == 1)]
    assert rows["knot"].tolist() == ["3_1"] * len(whole.searches["BU"])
    assert rows["start"].tolist() == [a.start for a in whole.searches["BU"]]
    sub = torvex.analyze(u, beads=120, start=1, step=2, seed=4)
    assert sorted(set(sub.frame)) == [1]


def test_analyze_refuses_what_it_cannot_split(dump):
    _, path = dump
    u = universe(path)
    with pytest.raises(ValueError, match="no bonds"):
        torvex.analyze(u)
    with pytest.raises(ValueError, match="do not split"):
        torvex.analyze(u, beads=7)


def test_read_uses_the_programs_readers(dump, tmp_path):
    _, path = dump
    confs = torvex.read(path, beads=120)
    assert [(c.frame, c.timestep, c.molecule) for c in confs] == [
        (f, 100 * f, m) for f in range(3) for m in (1, 2)]
    assert np.allclose(confs[4].xyz, trefoil(shift=(30, 16, 16)))
    with pytest.raises(ValueError, match="Could not open file"):
        torvex.read(tmp_path / "missing.dat")
    bad = tmp_path / "bad.dat"
    bad.write_text("3\n0 0 0\n1 x 0\n0 0 0\n")
    with pytest.raises(ValueError):
        torvex.read(bad)


# ---- structures and plots -----------------------------------------------

def test_read_structure_gives_c_alpha_chains_with_gaps(tmp_path):
    pytest.importorskip("gemmi")
    pdb = tmp_path / "p.pdb"
    lines = []
    serial = 1
    for i in range(60):
        resnum = 10 + i + (5 if i >= 30 else 0)  # residues 40-44 missing
        x = 3.8 * i + (19.0 if i >= 30 else 0.0)  # and a hole where they were
        for name, off in (("N", -0.5), ("CA", 0.0)):
            lines.append("ATOM  %5d  %-3s ALA A%4d    %8.3f%8.3f%8.3f  1.00  0.00           %s"
                         % (serial, name, resnum, x + off, 0.0, 0.0, name[0]))
            serial += 1
    lines.append("HETATM%5d  O   HOH B   1       0.000   0.000   0.000  1.00  0.00           O"
                 % serial)
    pdb.write_text("\n".join(lines) + "\nEND\n")
    chains = torvex.read_structure(pdb)
    assert [c.name for c in chains] == ["A"]
    a = torvex.read_structure(pdb, chain="A")
    assert a.xyz.shape == (60, 3) and a.residues[0] == "10" and a.residues[30] == "45"
    assert [(g[0], g[1], g[2]) for g in a.gaps] == [(29, "39", "45")]
    assert a.gaps[0][3] == pytest.approx(22.8)
    assert a.residue_range(3, 40) == ("13", "55")
    with pytest.raises(ValueError, match="no protein chain B"):
        torvex.read_structure(pdb, chain="B")


def test_plots_draw_from_a_data_frame(dump):
    pytest.importorskip("matplotlib")
    import matplotlib
    matplotlib.use("Agg")
    _, path = dump
    df = torvex.analyze(universe(path), beads=120, seed=1)
    fig = torvex.plot.positions(df)
    assert len(fig.axes) >= 2  # one panel per molecule
    assert torvex.plot.lengths(df).axes and torvex.plot.types(df).axes
