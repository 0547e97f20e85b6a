"""torvex.knotmap: the knot fingerprint of a chain as a DataFrame (torvex.map).

    df = torvex.map(xyz, seed=5)                 # an open chain, (N, 3) array
    df = torvex.map(protein_chain, stride=2)     # a ProteinChain: residue columns too
    df.attrs["core_start"], df.attrs["depth"]    # what the map reads off it
    torvex.plot.fingerprint(df)                  # the picture, residue axes for a protein

The cells are those Torvex_linear --map (Torvex_ring for ring=True) writes
for a file holding only that chain, run with -r seed: the same columns as
its map file, one row per subchain. df.attrs holds the summary under the
names of the -o table's columns (bead numbers from 0, None where there is
none).
"""
import numpy as np

from . import _torvex
from .core import _closures, _crossings, _integer, _naming, _seed, _threads, coordinates

#: The DataFrame's columns (a ProteinChain adds start_res and end_res).
COLUMNS = ["configuration", "start", "end", "knot", "adet1", "adet2", "probability"]
#: df.attrs keys with bead numbers (-1 in the library: None here).
BEAD_KEYS = ["core_start", "core_end", "core_length", "n_tail", "c_tail", "depth",
             "loop_start", "loop_end", "slip_start", "slip_end"]
#: The beads a ProteinChain also names by residue (key + "_res").
RESIDUE_KEYS = ["core_start", "core_end", "loop_start", "loop_end", "slip_start", "slip_end"]


def _stride(stride):
    s = _integer(stride, "stride")
    if not 0 <= s < 2**31:
        raise ValueError("stride must be 0 (the default) or a positive number of beads, not %d"
                         % s)
    return s


def _summary(m, chain):
    """df.attrs: the whole chain's knot and closures, and what the map says."""
    dominant = m.dominant if m.closures else None
    attrs = {
        "beads": m.beads, "ring": m.ring, "stride": m.stride, "n_closures": m.closures,
        "knot": m.whole.name,
        "identified": m.knot.name,
        "dominant": dominant.name if dominant else m.knot.name,
        "probability": dominant.probability if dominant else 1.0,
        "closures": tuple(dominant.closures) if dominant else ((m.knot.name, 1.0),),
        "slipknot": m.slip_knot.name if m.slipknot else None,
    }
    if not m.knot.identifiable:
        attrs["reason"] = m.knot.reason
    for key in BEAD_KEYS:
        v = getattr(m, key)
        attrs[key] = None if v < 0 else int(v)
    if chain is not None:
        attrs["chain"] = chain.name
        for key in RESIDUE_KEYS:
            v = attrs[key]
            attrs[key + "_res"] = None if v is None else chain.residues[v]
    return attrs


_STOPS = {"decided": 1, "confident": 2}


def _closure_stop(closures):
    """"random:N:RULE" split into "random:N" and the stop rule's code."""
    text = None if closures is None else str(closures)
    if text and text.count(":") == 2:
        head, rule = text.rsplit(":", 1)
        if rule not in _STOPS:
            raise ValueError("closures: the stop rule must be decided or confident, not %r"
                             % (rule,))
        return head, _STOPS[rule]
    return closures, 0


def knot_map(data, seed=None, stride=0, closures=None, threads=1, ring=False, max_crossings=0,
             naming="first", workspace=None):
    """The knot fingerprint of one chain as a DataFrame, one row per
    subchain: configuration (0), start, end, knot, adet1, adet2 and
    probability (of the knot over the random closures; 1 with one closure),
    as the map file of --map holds them; for a ProteinChain also start_res
    and end_res (residue labels, insertion codes kept).

    data: an (N, 3) array or a ProteinChain (torvex.read_structure). ring:
    the chain is a ring (default an open chain, as proteins are). seed as
    -r, stride as --map-stride (0: every bead up to 600 beads), closures
    "random:N" as --closures (every cell closed N times at random, its type
    the dominant one; "random:N:decided" or "random:N:confident" let a cell
    stop early, as the option does), threads the threads sharing the cells (0: one per
    core; the result does not depend on it).

    df.attrs: knot (the whole chain's, as the map reads it), identified (the
    chain's knot from its one closure, as locate), dominant, probability and
    closures ((name, probability) pairs: with closures="random:N" the whole
    chain's over N random closures, as the table's columns; else the one
    closure's type, probability 1), core_start, core_end, core_length,
    n_tail, c_tail, depth, slipknot (its knot type or None), loop_start,
    loop_end, slip_start, slip_end (bead numbers, None where there is none),
    beads, ring, stride, n_closures; a ProteinChain adds chain and the
    residue labels core_start_res ... slip_end_res. A chain that touches
    itself has no rows and attrs["reason"] says why."""
    import pandas as pd
    from .structure import ProteinChain
    chain = data if isinstance(data, ProteinChain) else None
    xyz = coordinates(chain.xyz if chain is not None else data, finite=False)
    closures, stop = _closure_stop(closures)
    m = _torvex.map(xyz, bool(ring), _seed(seed), _stride(stride), _threads(threads),
                    _closures(closures), _crossings(max_crossings), _naming(naming), workspace,
                    stop)
    start, end, code, probability = m.cell_arrays()
    knots = m.knots
    names = np.array([k.name for k in knots] or [""], dtype=object)
    adet1 = np.array([k.adet1 for k in knots] or [0], dtype=np.int64)
    adet2 = np.array([k.adet2 for k in knots] or [0], dtype=np.int64)
    columns = {
        "configuration": np.zeros(len(start), dtype=np.int64),
        "start": start.astype(np.int64), "end": end.astype(np.int64),
        "knot": names[code], "adet1": adet1[code], "adet2": adet2[code],
        "probability": probability,
    }
    if chain is not None:
        labels = np.array(chain.residues, dtype=object)
        columns["start_res"] = labels[start] if len(start) else np.array([], dtype=object)
        columns["end_res"] = labels[end] if len(end) else np.array([], dtype=object)
    df = pd.DataFrame(columns)
    df.attrs.update(_summary(m, chain))
    return df
