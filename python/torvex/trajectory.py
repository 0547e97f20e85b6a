"""torvex.trajectory: every chain of every frame of an MDAnalysis trajectory into one table."""
from collections import deque
from concurrent.futures import ThreadPoolExecutor
import multiprocessing
import warnings

import numpy as np

from . import _torvex, core

# The -o table's columns, with time (ps, from MDAnalysis) after timestep.
TABLE_COLUMNS = ["frame", "timestep", "time", "molecule", "beads", "adet1", "adet2", "knot",
                 "candidates", "search", "start", "end", "length"]

GROUPINGS = ("fragment", "segment", "residue", "molecule")


def _chains_of(ag, by, beads):
    """The atom groups that are chains, in order of their first atom."""
    if beads is not None:
        n = int(beads)
        if n < 1:
            raise ValueError("beads per chain must be positive, not %d" % n)
        if len(ag) % n:
            raise ValueError("%d atoms do not split into chains of %d beads" % (len(ag), n))
        return [ag[i:i + n] for i in range(0, len(ag), n)]
    if by not in GROUPINGS:
        raise ValueError("by must be one of %s, not %r" % (", ".join(GROUPINGS), by))
    if by == "fragment":
        try:
            frags = ag.fragments
        except Exception as e:  # MDAnalysis' NoDataError: no bonds
            raise ValueError("the atoms have no bonds, so no fragments: give beads=N or "
                             "by='molecule', 'segment' or 'residue' (%s)" % e)
        groups = [f.intersection(ag) for f in frags]
    elif by == "segment":
        groups = [s.atoms.intersection(ag) for s in ag.segments]
    elif by == "residue":
        groups = [r.atoms.intersection(ag) for r in ag.residues]
    else:
        try:
            groups = list(ag.groupby("molnums").values())
        except Exception as e:
            raise ValueError("the topology has no molecule numbers (molnums): give beads=N "
                             "or another 'by' (%s)" % e)
    groups = [g.sorted_by("ix") if hasattr(g, "sorted_by") else g[np.argsort(g.ix)]
              for g in groups if len(g)]
    return sorted(groups, key=lambda g: g.ix[0])


def _unwrapped(x, box, ring):
    """The chain made whole: each bond replaced by its shortest image."""
    if box is None or not np.all(np.asarray(box[:3]) > 0):
        return x
    from MDAnalysis.lib.distances import minimize_vectors
    bonds = minimize_vectors(np.diff(x, axis=0).astype(np.float64), np.asarray(box, np.float64))
    out = np.empty_like(x, dtype=np.float64)
    out[0] = x[0]
    out[1:] = x[0] + np.cumsum(bonds, axis=0)
    return out


def candidates_text(knot):
    """The table's candidates field: the names joined by |, ?? for none."""
    return "|".join(knot.candidates) or "??"


def _rows(job):
    """The table rows of one configuration, as the programs write them, and
    the searches that stopped at the closure budget."""
    key, xyz, ring, searches, refine, seed, max_crossings, naming, budget = job
    frame, timestep, time, molecule = key
    head = [frame, timestep, time, molecule, len(xyz)]

    res = core.locate(xyz, ring=ring, searches=searches, refine=refine, seed=seed,
                      max_crossings=max_crossings, naming=naming, closure_budget=budget)
    # The rows as the programs' table writes them (the library's own rule).
    out = [head + [k.adet1, k.adet2, k.name, candidates_text(k), search,
                   None if start < 0 else start, None if start < 0 else end,
                   None if start < 0 else length]
           for k, search, start, end, length in _torvex.table_rows(res)]
    return out, [(frame, molecule, s) for s in res.stopped_searches]


def _rows_of_jobs(jobs):
    return [_rows(j) for j in jobs]


# A bond this many times a frame's median bond is a jump between molecules.
JUMP_FACTOR = 5.0


def _warn_if_wrong_beads(xs, beads, ring, frame):
    """Chains cut by a beads= smaller than the molecules close over a long
    bond; chains joined by a larger one hold a long bond between two
    molecules: when most chains of the first frame have a bond JUMP_FACTOR
    times the median bond, beads= is the likely cause (as the programs
    warn for -n)."""
    inner = [np.linalg.norm(np.diff(x, axis=0), axis=1) for x in xs if len(x) > 1]
    if not inner:
        return
    jump = JUMP_FACTOR * float(np.median(np.concatenate(inner)))
    if not jump > 0:
        return
    odd = sum(1 for x, b in zip(xs, inner)
              if b.max() > jump or (ring and np.linalg.norm(x[0] - x[-1]) > jump))
    if 2 * odd > len(xs):
        warnings.warn("frame %d: %d of %d chains of %d beads have %s bond more than %g times the "
                      "median bond: is beads=%d the number of beads per chain?"
                      % (frame, odd, len(xs), beads, "a closing or an inner" if ring else "an inner",
                         JUMP_FACTOR, beads), stacklevel=3)


def _jobs(ag, chains, frames, ring, searches, refine, seed, max_crossings, naming, budget,
          unwrap, beads=None):
    index = 0
    first = True
    for ts in frames:
        box = ts.dimensions if unwrap else None
        step = ts.data.get("step") if hasattr(ts, "data") else None
        xs = [_unwrapped(np.asarray(g.positions, dtype=np.float64), box, ring) for g in chains]
        if first and beads:
            _warn_if_wrong_beads(xs, beads, ring, int(ts.frame))
        first = False
        for m, x in enumerate(xs, start=1):
            yield ((int(ts.frame), None if step is None else int(step), float(ts.time), m), x,
                   ring, searches, refine, core.stream_seed(seed, index), max_crossings, naming,
                   budget)
            index += 1


def analyze(atoms, by="fragment", beads=None, ring=True, start=None, stop=None, step=None,
            searches=("BU",), refine=False, seed=1, workers=1, unwrap=True, max_crossings=0,
            chunk=64, naming="first", closure_budget=0):
    """The knots of every chain in every frame as a pandas DataFrame with
    the -o table's columns (TABLE_COLUMNS).

    atoms: an MDAnalysis Universe or AtomGroup. Chains: one per fragment
    (bonded cluster; needs bonds), or by="segment", "residue" or "molecule"
    (molnums), or beads=N for consecutive runs of N atoms (as -n); numbered
    from 1 in order of their first atom, beads in atom order. Frames:
    trajectory[start:stop:step]. unwrap: each bond replaced by its shortest
    periodic image (orthorhombic or triclinic box), so a chain crossing the
    box stays whole. Configuration i (frame-major) is seeded with
    stream_seed(seed, i), as the programs' -j does, so the table does not
    depend on workers (threads in this process, each with its own
    workspace; 0 or None: one per core). Rows: an unknot
    or a chain without knot type ("??": it touches itself) has one row
    without search; a knot has one row per arc and search, or one row with
    the search and no arc when the search found none or stopped at the
    closure budget (closure_budget closures per search, 0 no limit, as -B:
    a warning then names the first such configuration). candidates: the
    table rows with the knot's determinants, joined by | as in the table;
    naming: "first" or "simplest", as --name."""
    import pandas as pd
    ag = atoms.atoms
    u = ag.universe
    chains = _chains_of(ag, by, beads)
    if not chains:
        raise ValueError("no chains among the %d atoms" % len(ag))
    searches = [searches] if isinstance(searches, str) else list(searches)
    for s in searches:
        if s not in core.SEARCHES:
            raise ValueError("unknown search %r (BU, TD or UNS)" % (s,))
    searches = [s for s in core.SEARCHES if s in searches]
    seed = core._seed(seed)
    naming = core._naming(naming)
    budget = core._budget(closure_budget)
    frames = u.trajectory[slice(start, stop, step)]
    jobs = _jobs(ag, chains, frames, bool(ring), searches, bool(refine), seed,
                 int(max_crossings), naming, budget, unwrap, beads)
    if workers is None or workers == 0:
        workers = multiprocessing.cpu_count()
    rows, stopped = [], []

    def take(result):
        rows.extend(result[0])
        stopped.extend(result[1])

    if workers == 1:
        for j in jobs:
            take(_rows(j))
    else:
        # Threads: every call releases the GIL and computes with its
        # thread's own workspace, so nothing is copied or forked.
        with ThreadPoolExecutor(max_workers=int(workers)) as pool:
            # A few batches per worker in flight: the trajectory is read as
            # the results come back, not all at once; results stay in order.
            pending = deque()
            for batch in _batches(jobs, int(chunk)):
                pending.append(pool.submit(_rows_of_jobs, batch))
                if len(pending) >= 3 * int(workers):
                    for r in pending.popleft().result():
                        take(r)
            while pending:
                for r in pending.popleft().result():
                    take(r)
    if stopped:
        f, m, s = stopped[0]
        warnings.warn("%d searches stopped at the closure budget of %d (closure_budget), first "
                      "%s in frame %d, molecule %d: their knots are reported, not localised"
                      % (len(stopped), budget, s, f, m), stacklevel=2)
    df = pd.DataFrame(rows, columns=TABLE_COLUMNS)
    for c in ("timestep", "start", "end", "length"):
        df[c] = df[c].astype("Int64")
    return df


def _batches(jobs, n):
    batch = []
    for j in jobs:
        batch.append(j)
        if len(batch) == n:
            yield batch
            batch = []
    if batch:
        yield batch
