"""torvex.links and its helpers: linking numbers, names, boxes, summaries, universes."""
import numpy as np
import pytest

import torvex
from torvex import _torvex

pytestmark = pytest.mark.skipif(not hasattr(_torvex, "_links_frame"),
                                reason="the binding lacks the links functions")


def torus_component(m, c, n=96):
    t = 2 * np.pi * np.arange(n) / n
    psi = m * t + c * np.pi
    r = 2 + 0.8 * np.cos(psi)
    return np.column_stack([r * np.cos(t), r * np.sin(t), 0.8 * np.sin(psi)])


def circle(centre, plane, radius=1.0, n=40):
    t = 2 * np.pi * np.arange(n) / n
    u, w = radius * np.cos(t), radius * np.sin(t)
    z = np.zeros_like(t)
    xyz = {0: (u, w, z), 1: (u, z, w)}[plane]
    return np.column_stack(xyz) + np.asarray(centre, dtype=float)


def test_pairs_names_and_signs():
    hopf = [torus_component(1, 0), torus_component(1, 1)]
    solomon = [torus_component(2, 0), torus_component(2, 1)]
    assert abs(torvex.linking_number(*hopf)) == 1
    assert torvex.linking_number(*solomon) == -torvex.linking_number(solomon[0][::-1], solomon[1])
    df = torvex.links(hopf)
    assert list(df.columns[:6]) == ["frame", "timestep", "ring_a", "ring_b", "lk", "link"]
    assert df[["ring_a", "ring_b", "link"]].values.tolist() == [[1, 2, "L2a_1"]]
    frames = torvex.links([hopf, solomon, [circle((0, 0, 0), 0), circle((5, 0, 0), 0)]])
    assert frames["frame"].tolist() == [0, 1]
    assert frames["link"].tolist() == ["L2a_1", "L4a_1"]
    summary = frames.attrs["summary"]
    assert summary["linked_pairs"].tolist() == [1, 1, 0]
    assert summary["largest"].tolist() == [2, 2, 1]


def test_olympic_chain_and_all_pairs():
    rings = [circle((0, 0, 0), 0), circle((1, 0, 0), 1), circle((2, 0, 0), 0), circle((9, 0, 0), 0)]
    df = torvex.links(rings)
    assert df[["ring_a", "ring_b"]].values.tolist() == [[1, 2], [2, 3]]
    s = torvex.links(rings).attrs["summary"].iloc[0]
    assert (s["clusters"], s["largest"], s["linked_rings"], s["degrees"]) == (1, 3, 3, "0:1,1:2,2:1")
    every = torvex.links(rings, all_pairs=True)
    assert len(every) == 3 and every["linked"].tolist() == [True, False, True]


def test_periodic_box_and_spanning_rings():
    a, b = circle((0.5, 5, 5), 0), circle((1.5 + 10, 5, 5), 1)
    assert len(torvex.links([a, b])) == 0
    df = torvex.links([a, b], box=[10, 10, 10])
    assert df["link"].tolist() == ["L2a_1"]
    wide = torvex.links([circle((5, 5, 5), 0, radius=3), circle((8, 5, 5), 1)], box=[10, 10, 10])
    assert wide.attrs["spanning"] == [(0, 1)]


def test_gauss_linking_of_open_chains():
    a, b = torus_component(1, 0), torus_component(1, 1)
    assert torvex.gauss_linking(a, b, True, True) == pytest.approx(torvex.linking_number(a, b), abs=1e-9)
    g = torvex.gauss_linking(a, b)
    assert 0.3 < abs(g) < 1
    assert torvex.gauss_linking(a[10:50], b) != pytest.approx(g)


def test_refusals():
    with pytest.raises(ValueError):
        torvex.linking_number(np.zeros((5, 2)), np.zeros((5, 3)))
    with pytest.raises(ValueError, match="meet"):
        square = np.array([[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]], float)
        torvex.linking_number(square, np.array([[1, 0.5, 0], [2, 0.5, 0], [2, 1.5, 0]]))
    with pytest.raises(ValueError):
        torvex.links([circle((0, 0, 0), 0)], box=[1, 2])


def test_universe_fragments():
    mda = pytest.importorskip("MDAnalysis")
    rings = [circle((10, 10, 10), 0), circle((11, 10, 10), 1), circle((30, 30, 30), 0)]
    n = sum(len(r) for r in rings)
    u = mda.Universe.empty(n, n_residues=len(rings), atom_resindex=np.repeat(np.arange(3), 40),
                           trajectory=True)
    bonds, first = [], 0
    for r in rings:
        bonds += [(first + i, first + (i + 1) % len(r)) for i in range(len(r))]
        first += len(r)
    u.add_TopologyAttr("bonds", bonds)
    u.atoms.positions = np.concatenate(rings)
    u.dimensions = [50, 50, 50, 90, 90, 90]
    df = torvex.links(u)
    assert df[["frame", "ring_a", "ring_b", "link"]].values.tolist() == [[0, 1, 2, "L2a_1"]]
    assert torvex.links(u, by="residue")["ring_b"].tolist() == [2]


def test_gauss_pairs_of_a_frame_and_the_pairs_in_reach():
    rng = np.random.default_rng(5)
    chains = [np.cumsum(rng.normal(size=(30, 3)), axis=0) + rng.uniform(0, 40, 3)
              for _ in range(12)]
    every = torvex.gauss_pairs(chains)
    assert len(every) == 12 * 11 // 2
    for r in every.itertuples():
        assert r.gln == torvex.gauss_linking(chains[r.chain_a - 1], chains[r.chain_b - 1])
    near = torvex.gauss_pairs(chains, within=3.0)
    closest = lambda a, b: np.min(np.linalg.norm(a[:, None, :] - b[None, :, :], axis=2))
    want = {(a + 1, b + 1) for a in range(12) for b in range(a + 1, 12)
            if closest(chains[a], chains[b]) <= 3.0}
    assert 0 < len(near) < len(every) and set(zip(near.chain_a, near.chain_b)) == want
    merged = near.merge(every, on=["chain_a", "chain_b"])
    assert (merged.gln_x == merged.gln_y).all()
    with pytest.raises(ValueError, match="positive distance"):
        torvex.gauss_pairs(chains, within=-1)
