"""torvex.plot: the pictures of a Torvex table (the -o output, or the DataFrame
of torvex.analyze): where the knotted arc sits along the chain over time, the
knotted lengths per knot type, and the knot-type fractions. scripts/plot_knots.py
draws the same figures into files. Needs matplotlib (Debian's python3-matplotlib).
This file imports nothing else of the package, so the script can load it alone.
"""
import csv
import math

import matplotlib.pyplot as plt
from matplotlib.collections import PolyCollection
from matplotlib.patches import Patch

DPI = 100
SIZES = {"position": (10, 6), "length": (8, 5), "types": (8, 5)}  # inches
MAX_PANELS = 6
COLUMNS = ["frame", "timestep", "molecule", "beads", "adet1", "adet2", "knot",
           "search", "start", "end", "length"]


class TableError(ValueError):
    """A table that cannot be drawn (unreadable, wrong columns, no rows)."""


def read_table(path):
    """The rows of a -o table file as dicts of strings."""
    try:
        with open(path, newline="") as f:
            rows = list(csv.DictReader(f, delimiter="\t"))
    except (OSError, UnicodeDecodeError, csv.Error) as e:
        raise TableError("%s: cannot read the table (%s)" % (path, e))
    return checked_rows(rows, path)


def checked_rows(rows, what):
    missing = [c for c in COLUMNS if rows and c not in rows[0]]
    if missing:
        raise TableError("%s: not a Torvex table (missing columns %s)" % (what, " ".join(missing)))
    if not rows:
        raise TableError("%s: the table has no rows: nothing to draw" % what)
    return rows


def wilson95(k, n):
    if n == 0:
        return 0.0, 1.0
    z = 1.959963984540054
    p = k / n
    d = 1 + z * z / n
    c = (p + z * z / (2 * n)) / d
    h = z * math.sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / d
    return (0.0 if k == 0 else max(0.0, c - h)), (1.0 if k == n else min(1.0, c + h))


def knot_order(counts):
    """Most frequent first; the unknot last so knots get the strong colours."""
    return sorted(counts, key=lambda k: (k == "UN", -counts[k], k))


def colours(types):
    cmap = plt.get_cmap("tab10")
    out = {}
    for i, t in enumerate(t for t in types if t != "UN"):
        out[t] = cmap(i % 10)
    out["UN"] = (0.75, 0.75, 0.75, 1.0)
    return out


def configurations(rows):
    """First row of each (frame, molecule): the configuration's knot type."""
    seen = {}
    for r in rows:
        seen.setdefault((int(r["frame"]), r["molecule"]), r)
    return seen


def pick_search(rows, wanted):
    present = {r["search"] for r in rows if r["search"]}
    if wanted:
        return wanted
    for s in ("BU", "TD", "UNS"):
        if s in present:
            return s
    return None


def arcs_of(rows, search):
    return [r for r in rows if r["search"] == search and r["start"] != ""]


def note(ax, text):
    ax.text(0.5, 0.5, text, transform=ax.transAxes, ha="center", va="center", color="0.4")


def position_figure(rows, search, col):
    arcs = arcs_of(rows, search)
    use_ts = rows and all(r["timestep"] != "" for r in rows)
    xkey = "timestep" if use_ts else "frame"
    molecules = sorted({r["molecule"] for r in rows}, key=lambda m: (len(m), m))
    shown = molecules[:MAX_PANELS]
    fig, axes = plt.subplots(len(shown) or 1, 1, sharex=True, squeeze=False,
                             figsize=SIZES["position"])
    xs = sorted({float(r[xkey]) for r in rows})
    steps = [b - a for a, b in zip(xs, xs[1:]) if b > a]
    width = min(steps) if steps else 1.0
    for ax, mol in zip(axes[:, 0], shown or [None]):
        beads = max((int(r["beads"]) for r in rows if r["molecule"] == mol), default=1)
        polys, cols = [], []
        for r in arcs:
            if r["molecule"] != mol:
                continue
            x = float(r[xkey]) - width / 2
            s, e, n = int(r["start"]), int(r["end"]), int(r["beads"])
            pieces = [(s, e)] if e > s else [(s, n), (0, e)]  # through the last bead
            for a, b in pieces:
                polys.append([(x, a), (x + width, a), (x + width, b), (x, b)])
                cols.append(col[r["knot"]])
        if polys:
            ax.add_collection(PolyCollection(polys, facecolors=cols, edgecolors="none"))
        elif all(r["knot"] == "UN" for r in rows if r["molecule"] == mol):
            note(ax, "unknotted throughout")
        else:
            note(ax, "no knotted arcs")
        if xs:
            ax.set_xlim(xs[0] - width, xs[-1] + width)
        ax.set_ylim(0, beads)
        ax.set_ylabel("bead" if mol is None else "molecule %s\nbead" % mol)
    axes[-1, 0].set_xlabel(xkey + (" (MD steps)" if use_ts else " (configuration)"))
    title = "Knotted arc along the chain (%s search)" % (search or "no")
    if len(molecules) > len(shown):
        title += ", first %d of %d molecules" % (len(shown), len(molecules))
    axes[0, 0].set_title(title)
    knots = sorted({r["knot"] for r in arcs}, key=lambda k: list(col).index(k))
    if knots:
        fig.legend(handles=[Patch(color=col[k], label=k) for k in knots], title="knot",
                   loc="upper right")
    fig.subplots_adjust(left=0.09, right=0.88, top=0.93, bottom=0.1, hspace=0.15)
    return fig


def length_figure(rows, search, col):
    arcs = arcs_of(rows, search)
    fig, ax = plt.subplots(figsize=SIZES["length"])
    by_knot = {}
    for r in arcs:
        by_knot.setdefault(r["knot"], []).append(int(r["length"]))
    if by_knot:
        lo = min(min(v) for v in by_knot.values())
        hi = max(max(v) for v in by_knot.values())
        bins = max(1, min(40, hi - lo + 1))
        for k in sorted(by_knot, key=lambda k: list(col).index(k)):
            ax.hist(by_knot[k], bins=bins, range=(lo - 0.5, hi + 0.5), alpha=0.6,
                    color=col[k], label="%s (%d arcs)" % (k, len(by_knot[k])))
        ax.legend(title="knot")
    else:
        note(ax, "no knotted arcs")
    ax.set_xlabel("knotted length (beads)")
    ax.set_ylabel("arcs")
    ax.set_title("Knotted length per knot type (%s search)" % (search or "no"))
    fig.subplots_adjust(left=0.1, right=0.97, top=0.92, bottom=0.12)
    return fig


def types_figure(confs, order, col):
    n = len(confs)
    counts = {k: 0 for k in order}
    for r in confs.values():
        counts[r["knot"]] += 1
    fig, ax = plt.subplots(figsize=SIZES["types"])
    fr = [counts[k] / n if n else 0 for k in order]
    ci = [wilson95(counts[k], n) for k in order]
    # Rounding can put an interval end a hair inside its fraction (k = 0 or k = n).
    err = [[max(0.0, f - c[0]) for f, c in zip(fr, ci)], [max(0.0, c[1] - f) for f, c in zip(fr, ci)]]
    ax.bar(range(len(order)), fr, yerr=err, capsize=6, color=[col[k] for k in order])
    for i, k in enumerate(order):
        ax.text(i, ci[i][1] + 0.02, str(counts[k]), ha="center", va="bottom", fontsize=9)
    ax.set_xticks(range(len(order)), order)
    ax.set_ylim(0, 1.1)
    ax.set_xlabel("knot type")
    ax.set_ylabel("fraction of configurations")
    ax.set_title("Knot types of %d configurations (bars: 95 %% Wilson interval)" % n)
    fig.subplots_adjust(left=0.1, right=0.97, top=0.92, bottom=0.12)
    return fig


def prepared(rows, search=None):
    """What every figure needs: the configurations, the knot order, the
    colours and the search drawn."""
    confs = configurations(rows)
    counts = {}
    for r in confs.values():
        counts[r["knot"]] = counts.get(r["knot"], 0) + 1
    order = knot_order(counts)
    col = colours(order + sorted({r["knot"] for r in rows} - set(order)))
    return confs, order, col, pick_search(rows, search)


def figures(rows, search=None):
    """The three figures of a table's rows: {"position", "length", "types"}."""
    confs, order, col, search = prepared(rows, search)
    return {"position": position_figure(rows, search, col),
            "length": length_figure(rows, search, col),
            "types": types_figure(confs, order, col)}


def rows_of(table):
    """Rows of strings from a DataFrame (torvex.analyze), a list of dicts or
    a table file name; missing values become empty fields as in the file."""
    if isinstance(table, str):
        return read_table(table)
    if hasattr(table, "to_dict"):
        records = table.to_dict("records")
        if "timestep" not in table.columns and "time" in table.columns:
            for r in records:
                r["timestep"] = r["time"]
    else:
        records = list(table)

    def text(v):
        if v is None or (isinstance(v, float) and math.isnan(v)):
            return ""
        if isinstance(v, float) and v.is_integer():
            return str(int(v))
        return str(v)
    rows = [{k: text(v) for k, v in r.items()} for r in records]
    return checked_rows(rows, "the table")


def positions(table, search=None):
    """The knotted arc along the chain against frame (or timestep), one
    panel per molecule (up to 6), colour by knot type; a matplotlib Figure."""
    rows = rows_of(table)
    _, _, col, search = prepared(rows, search)
    return position_figure(rows, search, col)


def lengths(table, search=None):
    """The distribution of knotted length per knot type; a Figure."""
    rows = rows_of(table)
    _, _, col, search = prepared(rows, search)
    return length_figure(rows, search, col)


def types(table):
    """Knot-type fractions over all configurations with Wilson 95 %
    intervals; a Figure."""
    rows = rows_of(table)
    confs, order, col, _ = prepared(rows)
    return types_figure(confs, order, col)
