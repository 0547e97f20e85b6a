"""torvex.map: the fingerprint of --map as a DataFrame, residues for a ProteinChain, its picture."""
import os
import subprocess

import numpy as np
import pytest

import torvex

pd = pytest.importorskip("pandas")
BIN = os.environ.get("TORVEX_BIN_DIR", "")


EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")


def knotted_chain():
    """The open trefoil of examples/chains.dat (200 beads)."""
    return torvex.read(os.path.join(EXAMPLES, "chains.dat"), ring=False)[0].xyz


def run(prog, args, cwd):
    path = os.path.join(BIN, prog)
    if not os.path.exists(path):
        pytest.skip("program %s not built" % path)
    r = subprocess.run([path] + args, cwd=cwd, capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    return r


def labels_with_insertion(n):
    """101..176, 176A, 176B, 177, ...: insertion codes at the knot's start."""
    out = [str(101 + i) for i in range(76)] + ["176A", "176B"]
    return out + [str(177 + i) for i in range(n - len(out))]


def write_pdb(path, xyz, labels):
    with open(path, "w") as f:
        for i, (p, lab) in enumerate(zip(xyz, labels)):
            code = lab[-1] if lab[-1].isalpha() else " "
            f.write("ATOM  %5d  CA  ALA A%4d%s   %8.3f%8.3f%8.3f  1.00 20.00           C\n"
                    % (i + 1, int(lab.rstrip("AB")), code, *p))
        f.write("END\n")


@pytest.mark.parametrize("closures", [None, "random:4", "random:6:decided"])
def test_map_is_the_programs_map_and_summary(tmp_path, closures):
    x = knotted_chain()
    with open(tmp_path / "c.dat", "w") as f:
        f.write("%d\n" % len(x) + "".join("%.17g %.17g %.17g\n" % tuple(p) for p in x))
    extra = ["--closures", closures] if closures else []
    run("Torvex_linear", ["-b", "-r", "3", "--map", "--map-stride", "3", "-o", "t.tsv"] + extra +
        ["c.dat"], tmp_path)
    df = torvex.map(x, seed=3, stride=3, closures=closures, threads=2)
    want = pd.read_csv(tmp_path / "t_map.tsv", sep="\t")
    cols = ["configuration", "start", "end", "knot", "adet1", "adet2"]
    pd.testing.assert_frame_equal(df[cols], want[cols], check_dtype=False)
    if closures:
        assert np.allclose(df["probability"], want["probability"], atol=1e-3)
    else:
        assert (df["probability"] == 1.0).all()
    row = pd.read_csv(tmp_path / "t.tsv", sep="\t", keep_default_na=False).iloc[0]
    a = df.attrs
    assert a["knot"] == "3_1" and a["core_start"] is not None
    for key in ("core_start", "core_end", "core_length", "n_tail", "c_tail", "depth"):
        assert str(row[key]) == str(a[key]), key
    assert row["slipknot"] == (a["slipknot"] or "")
    if closures:
        assert row["dominant"] == a["dominant"] and float(row["probability"]) == \
            pytest.approx(a["probability"], abs=1e-3)
        assert a["closures"][0][0] == a["dominant"] and a["n_closures"] == int(closures.split(":")[1])


def test_a_protein_chain_gives_residue_columns_and_residue_axes(tmp_path):
    pytest.importorskip("matplotlib")
    import matplotlib
    matplotlib.use("Agg")
    x = knotted_chain()
    labels = labels_with_insertion(len(x))
    write_pdb(tmp_path / "k.pdb", x, labels)
    chain = torvex.read_structure(tmp_path / "k.pdb", chain="A")
    assert chain.residues[75:79] == ("176", "176A", "176B", "177")
    df = torvex.map(chain, seed=2, stride=2)
    assert list(df["start_res"]) == [labels[s] for s in df["start"]]
    assert list(df["end_res"]) == [labels[e] for e in df["end"]]
    assert {"176A", "176B"} & set(df["start_res"])
    a = df.attrs
    assert a["chain"] == "A" and a["knot"] == "3_1"
    assert a["core_start_res"] == labels[a["core_start"]]
    assert a["core_end_res"] == labels[a["core_end"]]
    assert a["loop_start_res"] is None  # no slipknot
    fig = torvex.plot.fingerprint(df)
    ax = fig.axes[0]
    assert ax.get_xlabel() == "subchain start (residue of chain A)"
    texts = [t.get_text() for t in ax.get_xticklabels()]
    assert texts and all(t in labels for t in texts), texts
    note = [t.get_text() for t in ax.texts if t.get_text().startswith("core ")]
    assert note == ["core %s..%s (beads %d..%d)" % (a["core_start_res"], a["core_end_res"],
                                                    a["core_start"], a["core_end"])]
    # coordinates alone: bead axes
    assert torvex.plot.fingerprint(torvex.map(chain.xyz, seed=2, stride=2)).axes[0] \
        .get_xlabel() == "subchain start (bead)"


def test_unmappable_chains_and_bad_options():
    line = np.c_[np.arange(10.0), np.zeros(10), np.zeros(10)]
    touching = np.vstack([line, [[5.0, 0.0, 0.0]]])
    df = torvex.map(touching)
    assert len(df) == 0 and df.attrs["knot"] != "3_1" and "reason" in df.attrs
    for kwargs, message in (({"stride": -1}, "stride must be"), ({"closures": "random"}, "random:N"),
                            ({"closures": "random:5:soon"}, "decided or confident"),
                            ({"threads": -2}, "threads must be")):
        with pytest.raises(ValueError, match=message):
            torvex.map(line, **kwargs)
    with pytest.raises(ValueError, match=r"\(N, 3\) array"):
        torvex.map(np.zeros((4, 2)))


def test_ctrl_c_stops_a_map_and_the_library_goes_on():
    import signal
    import threading
    import time
    walk = np.cumsum(np.random.default_rng(4).normal(size=(3000, 3)), axis=0)
    timer = threading.Timer(0.3, lambda: os.kill(os.getpid(), signal.SIGINT))
    timer.start()
    t0 = time.time()
    with pytest.raises(KeyboardInterrupt):
        torvex.map(walk, threads=2)
    assert time.time() - t0 < 20
    assert torvex.map(knotted_chain(), stride=20).attrs["knot"] == "3_1"
