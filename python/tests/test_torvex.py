"""The torvex package: the programs' results for the same seed, input checks, trajectories, structures, plots."""
import os
import subprocess
import tempfile
import warnings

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


def braid_polygon(word, strands=3, per_slot=8, jitter=0.02):
    """The closure of a braid word wound around the z axis (as the C++
    tests' braid_polygon): generator i swaps strands i-1 and i, passing
    over for i > 0; a fixed-seed jitter breaks coplanar quadruples."""
    pos, pts = 0, []
    while True:
        for k, g in enumerate(word):
            i, to, over = abs(g), pos, 0.0
            if pos in (i - 1, i):
                to = i if pos == i - 1 else i - 1
                over = 1.0 if (to > pos) == (g > 0) else -1.0
            for q in range(per_slot):
                s = q / per_slot
                r = 2.0 + pos + (to - pos) * 0.5 * (1 - np.cos(np.pi * s))
                th = 2 * np.pi * (k + s) / len(word)
                pts.append([r * np.cos(th), r * np.sin(th), over * 0.5 * np.sin(np.pi * s)])
            pos = to
        if pos == 0:
            break
    x = np.array(pts)
    return grid(x + np.random.default_rng(7).uniform(-jitter, jitter, x.shape))


def granny(shift=(0, 0, 0)):
    """3_1#3_1: two trefoil braids (1 1 1, then 2 2 2) on three strands;
    its determinants are those of 8_20 too, the first of its table rows."""
    return braid_polygon([1, 1, 1, 2, 2, 2]) + np.asarray(shift)


GRANNY_CANDIDATES = ("3_1#3_1", "8_20", "10_140", "11n_73", "11n_74")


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
    # the library's own refusal, as the C++ API gives it
    (np.array([[0, 0, 0], [1, 0, 0], [np.nan, 0, 0]], float),
     "coordinate not finite or beyond 1e50 in magnitude at bead 2"),
    (np.array([["a", "b", "c"]] * 4), "must hold numbers"),
])
def test_bad_input_raises_value_error(xyz, message):
    for call in (torvex.identify, torvex.locate):
        with pytest.raises(ValueError, match=message.replace("(", r"\(").replace(")", r"\)")):
            call(xyz)


@pytest.mark.parametrize("kwargs,message", [
    ({"seed": 1.5}, "seed must be an integer"),
    ({"seed": 2**40}, "seed must fit 32 bits"),
    ({"max_crossings": -1}, "max_crossings must be 0"),
    ({"max_crossings": 2.5}, "max_crossings must be an integer"),
])
def test_bad_settings_raise_value_error(kwargs, message):
    for call in (torvex.identify, torvex.locate):
        with pytest.raises(ValueError, match=message):
            call(trefoil(), **kwargs)
    assert torvex.identify(trefoil(), seed=3.0).name == "3_1"  # a whole float is a seed


# As in the C++ library: a chain without a knot type is no error, its knot
# says why.
@pytest.mark.parametrize("xyz,reason", [
    (np.array([[0, 0, 0], [1, 0, 0]], float), "a ring of 2 beads is no polygon"),
    (np.array([[0, 0, 0], [2, 2, 0], [2, 0, 0], [0, 2, 0], [-1, 1, 1]], float),
     "the bonds from beads 0 and 2 meet in space"),
    (np.zeros((60, 3)), "all 60 beads lie at one point"),
])
def test_chains_without_a_knot_type_are_not_identifiable(xyz, reason):
    k = torvex.identify(xyz)
    assert (k.name, k.identifiable) == ("??", False) and reason in k.reason
    res = torvex.locate(xyz)
    assert res.knot.name == "??" and reason in res.knot.reason and not res.searches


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


def test_naming_picks_among_the_rows_with_the_same_determinants(tmp_path):
    x = granny()
    write_coords(tmp_path / "g.dat", [x], True)
    for naming, name in (("first", "8_20"), ("simplest", "3_1#3_1")):
        k = torvex.identify(x, naming=naming, seed=3)
        assert (k.name, k.adet1, k.adet2, k.candidates) == (name, 9, 49, GRANNY_CANDIDATES)
        res = torvex.locate(x, searches=("BU", "TD"), naming=naming, seed=3)
        assert res.knot == k
        assert torvex.identify(np.stack([x, x]), naming=naming, seed=3)[1].name == name
        assert [a.knot.name for s in ("BU", "TD") for a in res.searches[s]] == [name, name]
        out = program("Torvex_identify", ["-r", "3", "--name", naming, "g.dat"], tmp_path).stdout
        assert "0\t9 49\t%s\n" % name in out
    assert torvex.identify(x).name == "8_20"  # the first row is the default
    for call in (torvex.identify, torvex.locate):
        with pytest.raises(ValueError, match='naming must be "first" or "simplest"'):
            call(x, naming="shortest")


def test_a_closure_budget_stops_the_searches_and_keeps_the_knot(tmp_path):
    x = trefoil()
    free = torvex.locate(x, searches=("BU", "TD", "UNS"), seed=5)
    assert not free.stopped and free.stopped_searches == ()
    assert all(free.searches[s] for s in ("BU", "TD", "UNS"))
    assert torvex.locate(x, searches=("BU", "TD", "UNS"), seed=5, closure_budget=10**6) == free
    cut = torvex.locate(x, searches=("BU", "TD", "UNS"), seed=5, closure_budget=1)
    assert cut.stopped and cut.stopped_searches == ("BU", "TD", "UNS")
    assert cut.searches == {"BU": [], "TD": [], "UNS": []}
    assert cut.knot == free.knot and cut.knot.name == "3_1"
    # The program says the same: the knot reported, not localised.
    write_coords(tmp_path / "one.dat", [x], True)
    r = program("Torvex_ring", ["-b", "-r", "5", "-B", "1", "one.dat"], tmp_path)
    assert "stopped at the closure budget of 1 (-B)" in r.stderr
    assert data_lines(tmp_path / "BU__one.dat")[0] == "0 \t3 7\t3_1\t -1 -1 -1 "
    with pytest.raises(ValueError, match="closure_budget must be 0 .no limit. or a positive"):
        torvex.locate(x, closure_budget=-1)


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
    assert same_table(df, want)
    assert df["knot"].tolist()[:1] == ["3_1"] and set(df["knot"]) == {"3_1", "UN"}
    assert df["start"].dtype == "Int64"


def same_table(df, want):
    """analyze's DataFrame holds the -o table: its columns in its order
    (time added after timestep), the same fields as text."""
    assert [c for c in df.columns if c != "time"] == list(want.columns)
    got = df[list(want.columns)].astype(str).replace({"<NA>": "", "None": ""})
    return got.values.tolist() == want.values.tolist()


@pytest.mark.parametrize("naming,budget", [("first", 0), ("simplest", 0), ("simplest", 1)])
def test_analyze_names_and_budgets_as_the_program(tmp_path, naming, budget):
    touching = circle(n=144, shift=(10, 10, 10))
    touching[72] = touching[0]  # no knot type: "??" in knot and candidates
    frames = [(0, [granny(shift=(10, 10, 10)), granny(shift=(22, 22, 22))]),
              (100, [touching, granny(shift=(30, 16, 16))])]
    path = tmp_path / "g.lammpstrj"
    write_dump(path, frames)
    args = ["-b", "-n", "144", "-j", "1", "-r", "8", "--name", naming, "-o", "t.tsv"]
    r = program("Torvex_ring", args + (["-B", str(budget)] if budget else []) + [path.name],
                tmp_path)
    assert r.returncode == 0, r.stderr
    import pandas as pd
    want = pd.read_csv(tmp_path / "t.tsv", sep="\t", dtype=str, keep_default_na=False)
    name = "8_20" if naming == "first" else "3_1#3_1"
    knotted = want[want.adet1 == "9"]
    assert len(knotted) == 3 and set(knotted.knot) == {name}
    assert set(knotted.candidates) == {"|".join(GRANNY_CANDIDATES)}
    assert (knotted.start == "").all() == (budget > 0)
    assert want[want.knot == "??"].candidates.tolist() == ["??"]
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        df = torvex.analyze(universe(path), beads=144, seed=8, naming=naming,
                            closure_budget=budget)
    assert same_table(df, want)
    said = [str(w.message) for w in caught if "closure budget" in str(w.message)]
    assert said == ([] if not budget else [
        "3 searches stopped at the closure budget of 1 (closure_budget), first BU in frame 0, "
        "molecule 1: their knots are reported, not localised"])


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
    # the programs' reader and its message, which names the chains there are
    with pytest.raises(ValueError, match="no chain B in the file, whose protein chains are A"):
        torvex.read_structure(pdb, chain="B")
    # a residue repeated with the same number (a second alternate residue) is
    # left out, as the programs leave it out
    again = [l for l in lines if " ALA A  20 " in l]
    pdb.write_text("\n".join(lines[:40] + again + lines[40:]) + "\nEND\n")
    assert torvex.read_structure(pdb, chain="A").xyz.shape == (60, 3)


def test_plots_draw_from_a_data_frame(dump):
    pytest.importorskip("matplotlib")
    import matplotlib
    matplotlib.use("Agg")
    _, path = dump
    df = torvex.analyze(universe(path), beads=120, seed=1)
    fig = torvex.plot.positions(df)
    assert len(fig.axes) >= 2  # one panel per molecule
    assert torvex.plot.lengths(df).axes and torvex.plot.types(df).axes
    assert sorted(torvex.plot.figures(df)) == ["length", "position", "types"]
    # Knotted rows without an arc (missing values in the DataFrame) are
    # drawn as such, as the same rows of a table file are.
    cut = torvex.analyze(universe(path), beads=120, seed=1, closure_budget=1)
    rows = torvex.plot.rows_of(cut)
    assert [b[0] for b in torvex.plot.position_bands(rows, "BU", "1")] == ["missed", "unknotted",
                                                                           "missed"]
    assert torvex.plot.positions(cut).axes
    with pytest.raises(torvex.plot.TableError, match="not a Torvex table"):
        torvex.plot.positions(df.drop(columns=["knot"]))


def test_fingerprint_draws_the_programs_map(tmp_path):
    pytest.importorskip("matplotlib")
    import matplotlib
    matplotlib.use("Agg")
    import pandas as pd
    write_coords(tmp_path / "o.dat", [trefoil()], False)
    r = program("Torvex_linear", ["-b", "--map", "--map-stride", "10", "o.dat"], tmp_path)
    assert r.returncode == 0, r.stderr
    path = tmp_path / "MAP__o.tsv"
    conf, cells = torvex.plot.read_map(path)
    assert conf == "0" and (0, 119, "3_1") in cells
    whole, core = torvex.plot.fingerprint_core(cells)
    assert whole == "3_1" and core[2] == "3_1"
    df = pd.read_csv(path, sep="\t")
    assert torvex.plot.read_map(df, configuration=0) == (conf, cells)
    for source in (path, str(path), df):
        fig = torvex.plot.fingerprint(source)
        assert "whole chain: 3_1" in fig.axes[0].get_title()
    with pytest.raises(torvex.plot.TableError, match="no configuration 4 in the map"):
        torvex.plot.fingerprint(path, configuration=4)


def test_threads_compute_at_once_with_the_one_thread_results():
    from concurrent.futures import ThreadPoolExecutor
    chains = [trefoil(), figure_eight(), circle(), granny()] * 4
    want = [torvex.locate(x, seed=2, searches=("BU", "TD")) for x in chains]
    with ThreadPoolExecutor(max_workers=8) as pool:
        got = list(pool.map(lambda x: torvex.locate(x, seed=2, searches=("BU", "TD")), chains))
    assert got == want
    stack = np.stack([trefoil(), circle(), trefoil(scale=4.0)] * 10)
    assert torvex.identify(stack, threads=4) == torvex.identify(stack)
    ws = torvex.Workspace()
    assert torvex.locate(chains[0], seed=2, searches=("BU", "TD"), workspace=ws) == want[0]


def test_arc_streams_do_not_depend_on_the_threads():
    x = trefoil()
    one = torvex.locate(x, searches=("BU", "TD"), arc_streams=True, threads=1)
    assert one.knot.name == "3_1" and one.searches["BU"]
    for threads in (3, 8):
        assert torvex.locate(x, searches=("BU", "TD"), arc_streams=True, threads=threads) == one


def test_fork_while_another_thread_computes():
    import threading
    import time
    stop = threading.Event()

    def busy():
        while not stop.is_set():
            torvex.identify(trefoil())

    t = threading.Thread(target=busy)
    t.start()
    try:
        for _ in range(5):
            pid = os.fork()
            if pid == 0:  # the child computes at once, then leaves
                code = 4
                try:
                    code = 0 if torvex.identify(trefoil()).name == "3_1" else 3
                finally:
                    os._exit(code)
            deadline = time.time() + 60
            while True:
                done, status = os.waitpid(pid, os.WNOHANG)
                if done:
                    break
                if time.time() > deadline:
                    os.kill(pid, 9)
                    pytest.fail("the forked child hung")
                time.sleep(0.02)
            assert os.waitstatus_to_exitcode(status) == 0
    finally:
        stop.set()
        t.join()


def test_ctrl_c_interrupts_a_long_call_and_the_library_goes_on():
    import signal
    import threading
    import time
    rng = np.random.default_rng(4)
    walk = np.cumsum(rng.normal(size=(3000, 3)), axis=0)  # compact: a long bottom-up search
    timer = threading.Timer(0.5, lambda: os.kill(os.getpid(), signal.SIGINT))
    timer.start()
    t0 = time.time()
    with pytest.raises(KeyboardInterrupt):
        torvex.locate(walk, ring=False)
    assert time.time() - t0 < 20
    assert torvex.identify(trefoil()).name == "3_1"


def test_a_wrong_beads_is_named_in_a_warning(dump):
    # 120-bead rings read as 60-bead chains: every chain closes over a long bond
    _, path = dump
    with pytest.warns(UserWarning, match=r"is beads=60 the number of beads per chain"):
        torvex.analyze(universe(path), beads=60, stop=1)
    with warnings.catch_warnings():
        warnings.simplefilter("error", UserWarning)
        warnings.filterwarnings("ignore", message="(Reader has no dt|Guessed all Masses)")
        torvex.analyze(universe(path), beads=120, stop=1)


def test_the_homfly_invariant_settles_granny_and_square_and_handedness():
    def sq():
        g = granny()
        half = len(g) // 2
        g[half:, 2] *= -1  # mirror the second factor's heights: a square knot
        return g
    g = torvex.identify(granny(), invariant="homfly")
    assert (g.name, g.exact, g.chirality, g.exact_status) == ("8_20", "3_1#3_1", "+", "ok")
    t = torvex.identify(trefoil(), invariant="homfly")
    m = torvex.identify(trefoil() * [1, 1, -1], invariant="homfly")
    assert t.exact == m.exact == "3_1" and {t.chirality, m.chirality} == {"+", "-"}
    assert torvex.identify(trefoil()).exact == ""
    res = torvex.locate(trefoil(), invariant="homfly")
    assert res.knot.exact == "3_1" and all(a.knot.exact == "3_1" for a in res.searches["BU"])
    assert [(a.start, a.end) for a in res.searches["BU"]] == \
        [(a.start, a.end) for a in torvex.locate(trefoil()).searches["BU"]]
    with pytest.raises(ValueError, match="invariant must be"):
        torvex.identify(trefoil(), invariant="jones")


def open_trefoil_with_tails(tail=30):
    """A trefoil cut open between two beads, with straight tails leaving its
    ends up and down: knotted for nearly every closure."""
    k = trefoil(120)
    up = np.array([0.0, 0.0, 1.0])
    head = [k[0] + up * (i + 1) for i in range(tail)][::-1]
    back = [k[-1] - up * (i + 1) for i in range(tail)]
    return np.vstack([head, k, back])


def test_random_closures_give_the_dominant_type_and_its_spectrum():
    chain = open_trefoil_with_tails()
    k = torvex.identify(chain, seed=2, ring=False, closures="random:60")
    assert k.closures[0][0] == k.name
    assert 0.0 < k.probability <= 1.0
    assert abs(sum(p for _, p in k.closures) - 1.0) < 1e-9
    assert torvex.identify(chain, seed=2, ring=False, closures="random:60").closures == k.closures
    plain = torvex.identify(chain, seed=2, ring=False)
    assert plain.probability == 0.0 and plain.closures == ()
    located = torvex.locate(chain, ring=False, seed=2, closures="random:60")
    assert located.dominant.closures == k.closures
    assert located.searches == torvex.locate(chain, ring=False, seed=2).searches
    ring = torvex.identify(trefoil(), seed=1, closures="random:10")
    assert ring.probability == 1.0 and ring.closures == ((ring.name, 1.0),)


@pytest.mark.parametrize("bad", ["random", "random:0", "hull:2", 5])
def test_closures_other_than_random_n_are_refused(bad):
    with pytest.raises(ValueError, match="random:N"):
        torvex.identify(circle(), ring=False, closures=bad)
