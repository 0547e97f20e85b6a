"""torvex.links: linking numbers, link types and linking networks of rings.

    df = torvex.links(universe)              # every frame of an MDAnalysis trajectory
    df = torvex.links([ring1, ring2, ...])   # one frame of (N, 3) arrays
    df.attrs["summary"]                      # per frame: rings, linked pairs, clusters
    torvex.gauss_linking(chain_a, chain_b)   # open chains: a real number
    torvex.gauss_pairs([chain1, chain2, ...], within=D)  # every pair in reach

The linking number is exact (signed crossings of a projection, exact
predicates); the link column names the pair's two-component link from its
HOMFLY-PT polynomial (L2a_1 the Hopf link, L4a_1 Solomon's, L5a_1
Whitehead's, any prime two-component link to 11 crossings; "A|B" where two
share it) and is empty for pairs it cannot name (see docs/links.md). In a periodic box each
pair is tested at its minimum image (rings must be whole: unwrapped).
"""
import numpy as np

from . import _torvex

COLUMNS = ["frame", "timestep", "ring_a", "ring_b", "lk", "link", "linked", "crossings"]
SUMMARY_COLUMNS = ["frame", "timestep", "rings", "tested", "linked_pairs", "linked_rings",
                   "clusters", "largest", "degrees"]


def _array(x):
    a = np.ascontiguousarray(np.asarray(x, dtype=np.float64))
    if a.ndim != 2 or a.shape[1] != 3:
        raise ValueError("a ring must be an (N, 3) array of coordinates, not shape %s" % (a.shape,))
    return a


def _box(box):
    """None, 3 lengths, 6 MDAnalysis dimensions or a 3 x 3 matrix of box vectors."""
    if box is None:
        return None
    b = np.asarray(box, dtype=np.float64)
    if b.shape == (3,):
        return np.diag(b)
    if b.shape == (6,):
        if not np.all(b[:3] > 0):
            return None
        from MDAnalysis.lib.mdamath import triclinic_vectors
        return np.asarray(triclinic_vectors(b), dtype=np.float64)
    if b.shape == (3, 3):
        return b
    raise ValueError("box must be 3 lengths, 6 dimensions or a 3 x 3 matrix, not shape %s"
                     % (b.shape,))


def linking_number(a, b):
    """Exact linking number of two closed rings given as (N, 3) arrays."""
    return _torvex._linking_number(_array(a), _array(b))


def gauss_linking(a, b, closed_a=False, closed_b=False):
    """Gaussian linking number (1/4pi) sum over bond pairs of the Gauss
    integral, each bond pair in closed form; open chains by default. For
    sub-chains pass slices (a[i:j])."""
    return _torvex._gauss_linking(_array(a), _array(b), bool(closed_a), bool(closed_b))


def gauss_pairs(chains, within=None):
    """Gaussian linking numbers of every pair of open chains ((N, 3) arrays)
    as a DataFrame chain_a chain_b gln (chains numbered from 1, as
    Torvex_link --open numbers them). within: only the pairs whose chains
    come within that distance (closest beads), as --within; the others, left
    out, have |gln| <= L_a L_b / (4 pi (within - l)^2), L the chain lengths
    and l their longest bond."""
    import pandas as pd
    if within is not None and not (float(within) > 0 and np.isfinite(float(within))):
        raise ValueError("within must be a positive distance, not %r" % (within,))
    pairs = _torvex._gauss_pairs([_array(c) for c in chains], float(within or 0))
    return pd.DataFrame([(a + 1, b + 1, g) for a, b, g in pairs],
                        columns=["chain_a", "chain_b", "gln"])


def _frame_rows(rings, ids, box, frame, timestep, all_pairs, types):
    arrays = [_array(r) for r in rings]
    vectors = _box(box)
    pairs, spanning = _torvex._links_frame(arrays, vectors, np.zeros(3), types)
    rows = []
    linked = []
    for a, b, lk, is_linked, name, crossings, touching in pairs:
        if touching:
            continue
        if is_linked:
            linked.append((a, b))
        if is_linked or all_pairs:
            rows.append([frame, timestep, ids[a], ids[b], lk, name, bool(is_linked), crossings])
    degree, clusters, largest, linked_rings, counts = _torvex._network(len(arrays), linked)
    degrees = ",".join("%d:%d" % (d, c) for d, c in enumerate(counts) if c)
    summary = [frame, timestep, len(arrays), len(pairs), len(linked), linked_rings, clusters,
               largest, degrees]
    return rows, summary, [ids[s] for s in spanning]


def _is_ring(x):
    try:
        a = np.asarray(x, dtype=np.float64)
    except (ValueError, TypeError):
        return False
    return a.ndim == 2 and a.shape[1] == 3


def _is_universe(obj):
    return hasattr(obj, "trajectory") and hasattr(obj, "atoms")


def _universe_frames(u, select, by):
    from .trajectory import _chains_of
    ag = u.select_atoms(select) if select else u.atoms
    groups = _chains_of(ag, by, None)
    ids = list(range(1, len(groups) + 1))
    for ts in u.trajectory:
        box = ts.dimensions if ts.dimensions is not None else None
        yield ts.frame, getattr(ts, "data", {}).get("step", ts.frame), \
            [g.positions.astype(np.float64) for g in groups], ids, box


def links(data, box=None, all_pairs=False, types=True, select=None, by="fragment"):
    """Every linked pair of rings (every tested pair with all_pairs) as a
    DataFrame with the columns of Torvex_link's -o table (plus linked and
    crossings); df.attrs["summary"] holds the per-frame summary and
    df.attrs["spanning"] the rings wider than half the box.

    data: an MDAnalysis Universe (rings: its fragments, or by="residue",
    "segment", "molecule"; positions must be whole rings; the box from each
    frame unless box is given), a list of (N, 3) arrays (one frame), or a
    list of such lists (frames 0, 1, ...). box: None (open space), 3 lengths
    or a 3 x 3 matrix of box vectors (origin 0)."""
    import pandas as pd
    rows, summary, spanning = [], [], []
    if _is_universe(data):
        frames = _universe_frames(data, select, by)
    else:
        items = list(data)
        if items and _is_ring(items[0]):
            items = [items]
        frames = ((f, None, rings, list(range(1, len(rings) + 1)), None)
                  for f, rings in enumerate(items))
    for frame, timestep, rings, ids, frame_box in frames:
        r, s, sp = _frame_rows(rings, ids, box if box is not None else frame_box, frame,
                               timestep, all_pairs, types)
        rows += r
        summary.append(s)
        spanning += [(frame, i) for i in sp]
    df = pd.DataFrame(rows, columns=COLUMNS)
    df.attrs["summary"] = pd.DataFrame(summary, columns=SUMMARY_COLUMNS)
    df.attrs["spanning"] = spanning
    return df
