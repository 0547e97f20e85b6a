"""torvex.core: numpy arrays in, result objects out, over the C++ library API.

Every call runs the programs' own code (the binding _torvex over
include/torvex/torvex.h): locate(xyz, seed=S) gives the arcs Torvex_ring
(Torvex_linear for ring=False) writes for a file holding only that chain,
run with -r S. Bad input raises ValueError with the message. Every call
releases the GIL and computes with its thread's own workspace (or the
Workspace given), so threads compute at once and each result is the one a
single thread gets; Ctrl-C stops a long call (KeyboardInterrupt). A chain
that touches itself, or a ring of fewer than 3 beads, is no error: its knot
is not identifiable ("??") and says why, as in the C++ library.
"""
import operator
from typing import List, Optional, Sequence

import numpy as np

from . import _torvex

#: One thread's buffers and random generator (pass workspace= to reuse one
#: explicitly; each thread has its own otherwise). cancel() stops the call
#: that uses it, from another thread.
Workspace = _torvex.Workspace

SEARCHES = ("BU", "TD", "UNS")
_F64 = np.dtype(np.float64)
NAMINGS = ("first", "simplest")


#: A knot type (the library's own value, read-only): name ("UN", "3_1",
#: ..., "??" outside the table), row (0 the unknot, -1 not in the table, -3
#: not identifiable), adet1 and adet2 (the Alexander determinants at t = -1
#: and t = -2), identifiable and reason, candidates (the table rows with the
#: same determinants, fewest crossings first) and knotted.
Knot = _torvex.Knot
#: A knotted arc as the result files give it: start, end, length, knot.
Arc = _torvex.Arc
#: locate's result: knot, beads, simplified_beads, searches ({"BU": [Arc,
#: ...]}), stopped_searches (the searches that stopped at the closure
#: budget: no arcs, the knot kept) and stopped.
Located = _torvex.Located


def coordinates(xyz, what="xyz", finite=True) -> np.ndarray:
    """xyz as a C-ordered float64 (N, 3) array; ValueError for anything else."""
    a = np.asarray(xyz)
    if a.ndim != 2 or a.shape[1] != 3:
        raise ValueError("%s must be an (N, 3) array of coordinates, not shape %s"
                         % (what, tuple(a.shape)))
    if not (np.issubdtype(a.dtype, np.floating) or np.issubdtype(a.dtype, np.integer)):
        raise ValueError("%s must hold numbers, not %s" % (what, a.dtype))
    a = np.ascontiguousarray(a, dtype=np.float64)
    # identify and locate leave this to the library, which refuses such a
    # bead with its own message (and without holding the GIL)
    if finite and not np.isfinite(a).all():
        bead = int(np.argwhere(~np.isfinite(a))[0][0])
        raise ValueError("%s: coordinate not finite at bead %d" % (what, bead))
    return a


def _integer(value, what) -> int:
    """value as an int; ValueError for a fraction or anything not a number."""
    if isinstance(value, (bool, np.bool_)):
        raise ValueError("%s must be an integer, not %r" % (what, value))
    try:
        return operator.index(value)
    except TypeError:
        pass
    f = float(value)
    if not f.is_integer():
        raise ValueError("%s must be an integer, not %r" % (what, value))
    return int(f)


def _seed(seed) -> int:
    if seed is None:
        return 1
    s = _integer(seed, "seed")
    if not -2**31 <= s < 2**31:
        raise ValueError("seed must fit 32 bits, not %d" % s)
    return s


def _naming(naming) -> str:
    if naming not in NAMINGS:
        raise ValueError("naming must be \"first\" or \"simplest\", not %r" % (naming,))
    return naming


def _crossings(max_crossings) -> int:
    m = _integer(max_crossings, "max_crossings")
    if not 0 <= m < 2**31:
        raise ValueError("max_crossings must be 0 (the default budget) or a positive number of "
                         "crossings, not %d" % m)
    return m


def _threads(threads) -> int:
    t = _integer(threads, "threads")
    if not 0 <= t < 2**16:
        raise ValueError("threads must be 0 (one per core) or a positive number, not %d" % t)
    return t


def _budget(closure_budget) -> int:
    b = _integer(closure_budget, "closure_budget")
    if not 0 <= b < 2**31:
        raise ValueError("closure_budget must be 0 (no limit) or a positive number of closures, "
                         "not %d" % b)
    return b


def _invariant(invariant) -> str:
    if invariant not in (None, "homfly"):
        raise ValueError("invariant must be None or \"homfly\", not %r" % (invariant,))
    return invariant or ""



def _closures(closures) -> int:
    """"random:N" (or None: off) as the number of random closures."""
    if closures is None:
        return 0
    text = str(closures)
    if text.startswith("random:"):
        try:
            n = int(text[7:])
        except ValueError:
            n = 0
        if 1 <= n <= 1000000:
            return n
    raise ValueError("closures must be \"random:N\" with N from 1 to 1000000 (random:100), "
                     "not %r" % (closures,))


def identify(xyz, seed=None, ring=True, max_crossings=0, naming="first", threads=1,
             workspace=None, invariant=None, closures=None):
    """The knot of one chain ((N, 3) array), as Torvex_identify -r seed
    finds it for a ring. A stack of rings ((K, N, 3)) gives a list, ring i
    seeded as Torvex_identify -j numbers it (stream_seed(seed, i)).
    naming: which of the table rows sharing the determinants names the knot,
    "first" (the default) or "simplest" (fewest crossings: 3_1#3_1, not
    8_20), as --name; the determinants and candidates are the same.
    threads: for a stack, the threads sharing its rings (0: one per core);
    the results do not depend on it. invariant="homfly" (--invariant homfly)
    adds the exact type and handedness (Knot.exact, Knot.chirality).
    closures="random:N": an open chain is closed N times at random (as
    --closures): the knot returned is the dominant type, with .probability
    and .closures ((name, probability) pairs, most frequent first); a ring
    is its own closure (probability 1)."""
    # The common call (one float64 chain, default settings) straight to the
    # library: threads calling it spend their time there, not holding the GIL.
    if (type(xyz) is np.ndarray and xyz.ndim == 2 and xyz.shape[1] == 3 and
            xyz.dtype == _F64 and xyz.flags.c_contiguous and (seed is None or type(seed) is int)
            and max_crossings == 0 and naming == "first" and invariant is None
            and closures is None and -2**31 <= (1 if seed is None else seed) < 2**31):
        return _torvex.identify(xyz, bool(ring), 1 if seed is None else seed, 0, "first",
                                workspace, "", 0)
    naming = _naming(naming)
    n_closures = _closures(closures)
    a = np.asarray(xyz)
    if a.ndim == 3:
        if not ring:
            raise ValueError("a stack of chains is identified as rings only")
        if a.shape[2] != 3:
            raise ValueError("xyz must be (K, N, 3), not shape %s" % (tuple(a.shape),))
        flat = coordinates(a.reshape(-1, 3), finite=False)
        stack = flat.reshape(a.shape)
        return _torvex.identify_many(stack, _seed(seed), _crossings(max_crossings), naming,
                                     _threads(threads), _invariant(invariant))
    a = coordinates(a, finite=False)
    return _torvex.identify(a, bool(ring), _seed(seed), _crossings(max_crossings), naming,
                            workspace, _invariant(invariant), n_closures)


def locate(xyz, ring=True, searches: Sequence[str] = ("BU",), refine=False, seed=None,
           bracket: Optional[Sequence[int]] = None, max_crossings=0, naming="first",
           closure_budget=0, arc_streams=False, threads=1, workspace=None,
           invariant=None, closures=None) -> Located:
    """Identification and the searches for the knotted arcs (-b, -t, -u;
    refine as -e; bracket (start, end) as -F start -T end, None for either
    end leaves it open; naming as in identify, --name). closure_budget: the
    closures one search may make, 0 no limit (-B); a search that reaches it
    stops with no arcs, the knot kept, and is named in stopped_searches.
    arc_streams: every arc closed from its own random stream (as
    --arc-streams), so the searches may use threads (0: one per core) with
    the same results for any number; results differ from the default.
    invariant="homfly": the exact type and handedness of the chain and of
    every reported arc (Knot.exact, Knot.chirality); the arcs are the same.
    closures="random:N": also the dominant type over N random closures
    (.dominant, with .probability and .closures); the arcs are unchanged."""
    naming = _naming(naming)
    n_closures = _closures(closures)
    closure_budget = _budget(closure_budget)
    a = coordinates(xyz, finite=False)
    searches = [searches] if isinstance(searches, str) else list(searches)
    for s in searches:
        if s not in SEARCHES:
            raise ValueError("unknown search %r (BU, TD or UNS)" % (s,))
    start, end = (-1, -1) if bracket is None else bracket
    start = -1 if start is None else int(start)
    end = -1 if end is None else int(end)
    if (bracket is not None) and (start < -1 or end < -1):
        raise ValueError("bracket beads cannot be negative: %s" % (tuple(bracket),))
    ordered = [s for s in SEARCHES if s in searches]
    return _torvex.locate(a, bool(ring), ordered, bool(refine), _seed(seed), start, end,
                          _crossings(max_crossings), naming, closure_budget, bool(arc_streams),
                          _threads(threads), workspace, _invariant(invariant), n_closures)


def close(xyz, seed=None) -> np.ndarray:
    """The open chain closed into a ring as Sealvo closes it: its beads,
    then the points of the minimally interfering closure ((M, 3), M > N)."""
    a = coordinates(xyz)
    if a.shape[0] < 1:
        raise ValueError("a chain needs at least one bead")
    return _torvex.close(a, _seed(seed))


def contact(xyz, ring=True):
    """(first, second): the first beads of two bonds that meet in space, or None."""
    touches, first, second = _torvex.contact(coordinates(xyz), bool(ring))
    return (first, second) if touches else None


def table_size() -> int:
    return _torvex.table_size()


def table_row(row: int) -> Knot:
    return _torvex.table_row(int(row))


def table_lookup(adet1: int, adet2: int) -> List[Knot]:
    """The table rows with these determinants, fewest crossings first."""
    return _torvex.table_lookup(int(adet1), int(adet2))


def stream_seed(seed: int, index: int) -> int:
    """The seed of configuration index in a -j run seeded with seed."""
    return _torvex.stream_seed(_seed(seed), int(index))
