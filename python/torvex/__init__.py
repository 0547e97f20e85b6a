"""torvex: knot identification and knotted-arc location for bead chains.

numpy arrays in, result objects and pandas tables out, over the same C++
code as the Torvex programs (same seed, same answer):

    import torvex
    knot = torvex.identify(xyz)                  # (N, 3) ring -> Knot
    res = torvex.locate(xyz, searches=("BU", "TD"), seed=7)
    ring = torvex.close(open_chain)              # as Sealvo
    df = torvex.analyze(universe, beads=100)     # MDAnalysis trajectories
    confs = torvex.read("dump.lammpstrj")       # the programs' own readers
    chains = torvex.read_structure("1abc.cif")   # protein C-alpha chains (gemmi)
    torvex.plot.positions(df)                    # the pictures of plot_knots.py
    torvex.plot.fingerprint("knots_map.tsv")     # the knot map of a --map run
    fp = torvex.map(chains[0], seed=5)           # the fingerprint as a DataFrame
    pairs = torvex.links(universe)               # linking numbers of every ring pair

Errors in the input raise ValueError with the message the programs print.
Calls release the GIL and compute with their thread's own workspace: threads
compute at once (see torvex.core); Ctrl-C stops a long call.
"""
from .core import (NAMINGS, SEARCHES, Arc, Knot, Located, Workspace, close, contact, identify,
                   locate, stream_seed, table_lookup, table_row, table_size)
from .io import Configuration, read
from .trajectory import TABLE_COLUMNS, analyze
from .structure import ProteinChain, read_structure
from .view import View, view  # the knot view page (pure Python)
from .links import gauss_linking, gauss_pairs, linking_number, links
from .knotmap import knot_map

#: torvex.map(xyz or ProteinChain, ...): the knot fingerprint (torvex.knotmap).
map = knot_map  # noqa: A001 (the package's name for it, as the programs' --map)

__all__ = ["NAMINGS", "SEARCHES", "Arc", "Knot", "Located", "Workspace", "close", "contact", "identify", "locate",
           "stream_seed", "table_lookup", "table_row", "table_size", "Configuration", "read",
           "TABLE_COLUMNS", "analyze", "ProteinChain", "read_structure", "links", "linking_number",
           "gauss_linking", "gauss_pairs", "View", "view", "map", "knot_map", "plot"]


def __getattr__(name):
    # matplotlib is loaded only when pictures are asked for.
    if name == "plot":
        import importlib
        return importlib.import_module(".plot", __name__)
    raise AttributeError("module 'torvex' has no attribute %r" % name)
