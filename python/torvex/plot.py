"""torvex.plot: the pictures of a Torvex table and of a knot map, drawn by
scripts/plot_knots.py and from a notebook.

From a table (the -o output, or the DataFrame of torvex.analyze):
positions() the knotted arc along the chain against frame (or timestep),
lengths() the knotted lengths per knot type, types() the knot-type
fractions; figures() all three (no lengths for a table without arcs).
From a --map file (or its DataFrame, or torvex.map's): fingerprint() the
knot of every subchain, start against end, in residues where the map names
them. Each returns matplotlib Figures; the script
saves them. Needs matplotlib (Debian's python3-matplotlib). This file
imports nothing else of the package, so the script can load it from the
source tree alone.

What the pictures keep honest: an arc through bead 0 of a ring is one band
across the wrap; of equal arcs the first is drawn and the tie marked;
unknotted configurations of a knotted molecule are shown; a table without
arcs (Torvex_identify) shows the knot type over time; colours belong to
knot types, the same in every figure and every run; type fractions carry
the summary's intervals and the fraction of each molecule; lengths are
whole numbers, binned and ticked as such; a table without arcs gives no
length picture.
"""
import csv
import math
import os
import re
import warnings
import zlib

import matplotlib
import matplotlib.pyplot as plt
from matplotlib.collections import PolyCollection
from matplotlib.lines import Line2D
from matplotlib.patches import Patch
from matplotlib.ticker import FuncFormatter, MaxNLocator

DPI = 100
SIZES = {"position": (10, 6), "length": (8, 5), "types": (8, 5),
         "fingerprint": (7, 6)}  # inches
MAX_PANELS = 6
COLUMNS = ["frame", "timestep", "molecule", "beads", "adet1", "adet2", "knot",
           "search", "start", "end", "length"]
MAP_COLUMNS = ["configuration", "start", "end", "knot", "adet1", "adet2"]


class TableError(ValueError):
    """A table or map that cannot be drawn (unreadable, wrong columns, no
    rows, no such configuration); the message names it."""


class PictureError(OSError):
    """Pictures that cannot be written; the message names the path and why."""


# ---- reading ---------------------------------------------------------------

def read_rows(path, what):
    """The rows of a tab-separated file with a header, as dicts of strings."""
    try:
        with open(path, newline="") as f:
            return list(csv.DictReader(f, delimiter="\t"))
    except (OSError, UnicodeDecodeError, csv.Error) as e:
        raise TableError("%s: cannot read the %s (%s)" % (path, what, e))


def checked(rows, name, columns, what):
    missing = [c for c in columns if rows and c not in rows[0]]
    if missing:
        raise TableError("%s: not a Torvex %s (missing columns %s)" % (name, what,
                                                                       " ".join(missing)))
    if not rows:
        raise TableError("%s: the %s has no rows: nothing to draw" % (name, what))
    return rows


def read_table(path):
    """The rows of a -o table file as dicts of strings."""
    return checked(read_rows(path, "table"), path, COLUMNS, "table")


def text_of(v):
    """A value as the table file writes it: missing values empty."""
    if v is None or type(v).__name__ in ("NAType", "NaTType"):
        return ""
    if isinstance(v, float):
        if math.isnan(v):
            return ""
        if v.is_integer():
            return str(int(v))
    return str(v)


def records_of(table, path_reader):
    """Rows of strings from a DataFrame, a list of dicts or a file name."""
    if isinstance(table, (str, os.PathLike)):
        return path_reader(os.fspath(table)), os.fspath(table)
    if hasattr(table, "to_dict"):
        records = table.to_dict("records")
        if "timestep" not in table.columns and "time" in table.columns:
            for r in records:
                r["timestep"] = r["time"]
    else:
        records = list(table)
    return [{k: text_of(v) for k, v in r.items()} for r in records], None


def rows_of(table):
    """Rows of strings from a DataFrame (torvex.analyze), a list of dicts or
    a table file name; missing values become empty fields as in the file."""
    rows, path = records_of(table, read_table)
    return rows if path else checked(rows, "the table", COLUMNS, "table")


# ---- knot types and their colours -----------------------------------------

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


# Colours belong to knot types, not to their rank in a table, so a knot has
# the same colour in every figure of every run.
FIXED_COLOURS = {"UN": (0.75, 0.75, 0.75, 1.0), "??": (0.2, 0.2, 0.2, 1.0)}
COMMON_KNOTS = ["3_1", "4_1", "5_1", "5_2", "6_1", "6_2", "6_3", "8_20", "8_21", "7_1"]


def knot_colour(knot):
    if knot in FIXED_COLOURS:
        return FIXED_COLOURS[knot]
    if knot in COMMON_KNOTS:
        return plt.get_cmap("tab10")(COMMON_KNOTS.index(knot))
    return plt.get_cmap("tab20b")(zlib.crc32(knot.encode()) % 20)


def colours(types):
    out = {t: knot_colour(t) for t in types}
    out.setdefault("UN", knot_colour("UN"))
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


def prepared(rows, search=None):
    """What every figure of a table needs: the configurations, the knot
    order, the colours and the search drawn."""
    confs = configurations(rows)
    counts = {}
    for r in confs.values():
        counts[r["knot"]] = counts.get(r["knot"], 0) + 1
    order = knot_order(counts)
    col = colours(order + sorted({r["knot"] for r in rows} - set(order)))
    return confs, order, col, pick_search(rows, search)


# ---- writing ---------------------------------------------------------------

def check_writable(prefix):
    """PictureError naming the folder and the reason, before anything is drawn."""
    folder = os.path.dirname(prefix) or "."
    if not os.path.isdir(folder):
        raise PictureError("%s: cannot write the pictures there (%s)" % (
            folder, "not a folder" if os.path.exists(folder) else "no such folder"))
    if not os.access(folder, os.W_OK | os.X_OK):
        raise PictureError("%s: cannot write the pictures there (permission denied)" % folder)


def save(fig, prefix, name):
    """PREFIX_name.png and .svg; the figure is closed. Returns the paths."""
    paths = []
    try:
        for ext in ("png", "svg"):
            path = "%s_%s.%s" % (prefix, name, ext)
            try:
                fig.savefig(path, dpi=DPI)
            except OSError as e:
                raise PictureError("%s: cannot write the picture (%s)" % (path, e.strerror or e))
            paths.append(path)
    finally:
        plt.close(fig)
    return paths


def note(ax, text):
    ax.text(0.5, 0.5, text, transform=ax.transAxes, ha="center", va="center", color="0.4")


# ---- the position picture --------------------------------------------------

def x_key(rows):
    return "timestep" if rows and all(r["timestep"] != "" for r in rows) else "frame"


def molecules_of(rows):
    return sorted({r["molecule"] for r in rows}, key=lambda m: (len(m), m))


def frame_width(rows):
    """The frames' x values (frame or timestep), the width of a band and the
    axis limits: a band is as wide as the smallest step between frames, but
    at most a fifth of the span, so a few frames are a few bars, not blocks
    as wide as the run reaching far outside it."""
    xs = sorted({float(r[x_key(rows)]) for r in rows})
    span = xs[-1] - xs[0] if xs else 0.0
    steps = [b - a for a, b in zip(xs, xs[1:]) if b > a]
    if not steps:
        return xs, 1.0, ((xs[0] if xs else 0.0) - 1.0, (xs[0] if xs else 0.0) + 1.0)
    width = min(min(steps), span / 5)
    margin = max(width / 2, span / 40)
    return xs, width, (xs[0] - margin, xs[-1] + margin)


def frame_ticks(ax, xs):
    """A few frames: a tick at each, and only there."""
    if 0 < len(xs) <= 10:
        ax.set_xticks(xs)
        ax.xaxis.set_major_formatter(FuncFormatter(
            lambda x, _: "%d" % x if float(x).is_integer() else "%g" % x))


def position_bands(rows, search, mol):
    """What the position panel of one molecule draws, per configuration of
    the search: ("arc", x, start, top, knot) with top = end, or end + beads
    for an arc through bead 0 of a ring (one band across the wrap); ("tie",
    x, n_arcs) where the search reported several equal arcs (the first is
    drawn); ("unknotted", x) for an unknotted configuration of a molecule
    that is knotted elsewhere; ("missed", x) for a knotted configuration
    where the search found no arc."""
    xkey = x_key(rows)
    mine = [r for r in rows if r["molecule"] == mol]
    knotted = any(r["knot"] != "UN" for r in mine)
    out = []
    by_conf = {}
    for r in mine:
        by_conf.setdefault(int(r["frame"]), []).append(r)
    for frame in sorted(by_conf):
        conf = by_conf[frame]
        x = float(conf[0][xkey])
        if conf[0]["knot"] == "UN":
            if knotted:
                out.append(("unknotted", x))
            continue
        arcs = [r for r in conf if r["search"] == search and r["start"] != ""]
        if not arcs:
            if any(r["search"] == search for r in conf):
                out.append(("missed", x))
            continue
        a = arcs[0]
        s, e, n = int(a["start"]), int(a["end"]), int(a["beads"])
        out.append(("arc", x, s, e if e > s else e + n, a["knot"]))
        if len(arcs) > 1:
            out.append(("tie", x, len(arcs)))
    return out


def wrap_ticks(ax, beads, top):
    """Bead numbers on an axis that runs past the last bead of a ring."""
    ax.axhline(beads, color="0.3", linestyle="--", linewidth=0.8)
    ax.set_ylim(0, top)
    step = max(1, beads // 4)
    ax.set_yticks(sorted(set(range(0, int(top) + 1, step)) | {beads}))
    ax.yaxis.set_major_formatter(FuncFormatter(
        lambda y, _: "%d=0" % beads if int(round(y)) == beads else "%d" % (int(round(y)) % beads)))


def draw_position_panel(ax, rows, search, mol, col, width):
    beads = max((int(r["beads"]) for r in rows if r["molecule"] == mol), default=1)
    polys, cols, marks = [], [], {"tie": [], "unknotted": [], "missed": []}
    top = beads
    for band in position_bands(rows, search, mol):
        x = band[1] - width / 2
        if band[0] == "arc":
            _, _, a, b, knot = band
            polys.append([(x, a), (x + width, a), (x + width, b), (x, b)])
            cols.append(col[knot])
            top = max(top, b)
        elif band[0] == "unknotted":
            ax.axvspan(x, x + width, color=col["UN"], alpha=0.35, linewidth=0)
            marks["unknotted"].append(band[1])
        else:
            marks[band[0]].append(band[1])
    if polys:
        ax.add_collection(PolyCollection(polys, facecolors=cols, edgecolors="none"))
    if marks["missed"]:
        ax.plot(marks["missed"], [beads / 2] * len(marks["missed"]), "x", color="black")
    if not polys and not marks["unknotted"] and not marks["missed"]:
        note(ax, "unknotted throughout")
    if top > beads:
        wrap_ticks(ax, beads, top)
    else:
        ax.set_ylim(0, beads)
    if marks["tie"]:
        # Inside the panel, in a strip above the beads, clear of the title
        # and of the panel above.
        headroom = 0.08 * top
        ax.set_ylim(0, top + headroom)
        ax.plot(marks["tie"], [top + headroom / 2] * len(marks["tie"]), "v", color="black",
                markersize=5)
    return {k: bool(v) for k, v in marks.items()}


def position_figure(rows, search, col):
    """The position picture; an identify-only table (no search) gives the
    knot type over time instead."""
    if search is None:
        return type_timeline_figure(rows, col)
    xkey = x_key(rows)
    molecules = molecules_of(rows)
    shown = molecules[:MAX_PANELS]
    fig, axes = plt.subplots(len(shown) or 1, 1, sharex=True, squeeze=False,
                             figsize=SIZES["position"])
    xs, width, limits = frame_width(rows)
    seen = {"tie": False, "unknotted": False, "missed": False}
    for ax, mol in zip(axes[:, 0], shown or [None]):
        for k, v in draw_position_panel(ax, rows, search, mol, col, width).items():
            seen[k] = seen[k] or v
        ax.set_xlim(*limits)
        ax.set_ylabel("bead" if mol is None else "molecule %s\nbead" % mol)
    frame_ticks(axes[-1, 0], xs)
    axes[-1, 0].set_xlabel(xkey + (" (MD steps)" if xkey == "timestep" else " (configuration)"))
    title = "Knotted arc along the chain (%s search)" % search
    if len(molecules) > len(shown):
        title += ", first %d of %d molecules" % (len(shown), len(molecules))
    axes[0, 0].set_title(title)
    arcs = arcs_of(rows, search)
    knots = sorted({r["knot"] for r in arcs}, key=lambda k: list(col).index(k))
    handles = [Patch(color=col[k], label=k) for k in knots]
    if seen["unknotted"]:
        handles.append(Patch(color=col["UN"], alpha=0.35, label="unknotted"))
    if seen["tie"]:
        handles.append(Line2D([], [], marker="v", color="black", linestyle="none",
                              label="tie: first of\nequal arcs"))
    if seen["missed"]:
        handles.append(Line2D([], [], marker="x", color="black", linestyle="none",
                              label="knotted,\nno arc found"))
    if handles:
        # Right of the panels, so it covers none of them.
        fig.legend(handles=handles, title="knot", loc="upper left", bbox_to_anchor=(0.83, 0.93))
    fig.subplots_adjust(left=0.1, right=0.82, top=0.93, bottom=0.1, hspace=0.15)
    return fig


def type_timeline_figure(rows, col):
    """Knot type of every configuration against frame (or timestep), one
    panel per molecule: what a table without arcs can show."""
    xkey = x_key(rows)
    confs = configurations(rows)
    molecules = molecules_of(rows)
    shown = molecules[:MAX_PANELS]
    types = knot_order({r["knot"]: 1 for r in confs.values()})
    level = {k: i for i, k in enumerate(types)}
    fig, axes = plt.subplots(len(shown) or 1, 1, sharex=True, squeeze=False,
                             figsize=SIZES["position"])
    for ax, mol in zip(axes[:, 0], shown):
        mine = sorted((r for (f, m), r in confs.items() if m == mol), key=lambda r: int(r["frame"]))
        x = [float(r[xkey]) for r in mine]
        y = [level[r["knot"]] for r in mine]
        ax.step(x, y, where="mid", color="0.6", linewidth=0.8)
        ax.scatter(x, y, c=[col[r["knot"]] for r in mine], s=14, zorder=3)
        ax.set_yticks(range(len(types)), types)
        ax.set_ylim(-0.5, len(types) - 0.5)
        ax.set_ylabel("molecule %s\nknot" % mol)
    frame_ticks(axes[-1, 0], sorted({float(r[xkey]) for r in confs.values()}))
    axes[-1, 0].set_xlabel(xkey + (" (MD steps)" if xkey == "timestep" else " (configuration)"))
    title = "Knot type over time (the table holds no arcs)"
    if len(molecules) > len(shown):
        title += ", first %d of %d molecules" % (len(shown), len(molecules))
    axes[0, 0].set_title(title)
    fig.subplots_adjust(left=0.12, right=0.97, top=0.93, bottom=0.1, hspace=0.15)
    return fig


# ---- lengths and type fractions --------------------------------------------

def length_bins(lengths):
    """Bin edges for whole-number lengths: each bin holds whole lengths only
    (edges at half-integers), one length per bin up to 40 distinct lengths,
    else as many lengths per bin as it takes to stay within 40 bins."""
    lo, hi = min(lengths), max(lengths)
    per_bin = -(-(hi - lo + 1) // 40)
    nbins = -(-(hi - lo + 1) // per_bin)
    return [lo - 0.5 + i * per_bin for i in range(nbins + 1)]


def no_length_reason(rows, search):
    """Why a table gives no length picture (it holds no arcs), or None."""
    if search is None:
        return "no length picture: the table holds no knotted arcs"
    if not arcs_of(rows, search):
        return "no length picture: the %s search found no knotted arc" % search
    return None


def length_figure(rows, search, col):
    arcs = arcs_of(rows, search)
    if not arcs:
        raise TableError("the table: %s" % no_length_reason(rows, search))
    fig, ax = plt.subplots(figsize=SIZES["length"])
    by_knot = {}
    for r in arcs:
        by_knot.setdefault(r["knot"], []).append(int(r["length"]))
    edges = length_bins([v for vs in by_knot.values() for v in vs])
    for k in sorted(by_knot, key=lambda k: list(col).index(k)):
        ax.hist(by_knot[k], bins=edges, alpha=0.6, rwidth=0.85, color=col[k],
                label="%s (%d arcs)" % (k, len(by_knot[k])))
    ax.legend(title="knot")
    # Lengths and counts are whole numbers: so are the ticks.
    ax.xaxis.set_major_locator(MaxNLocator(integer=True))
    ax.yaxis.set_major_locator(MaxNLocator(integer=True))
    ax.set_xlim(edges[0] - 0.5, edges[-1] + 0.5)
    ax.set_xlabel("knotted length (beads)")
    ax.set_ylabel("arcs")
    ax.set_title("Knotted length per knot type (%s search)" % search)
    fig.subplots_adjust(left=0.1, right=0.97, top=0.92, bottom=0.12)
    return fig


def type_fractions(confs, order):
    """Per knot type: its fraction over all configurations, the 95 % Wilson
    interval of the run's summary (count over all configurations, as
    KNTRP_wilson95 computes it, so the picture and the summary agree), and
    the fraction in each molecule. Returns (fractions, intervals,
    per_molecule, method)."""
    n = len(confs)
    mols = sorted({m for _, m in confs}, key=lambda m: (len(m), m))
    counts = {k: sum(r["knot"] == k for r in confs.values()) for k in order}
    frac = {k: counts[k] / n if n else 0.0 for k in order}
    per_mol = {}
    for k in order:
        per_mol[k] = []
        for m in mols:
            mine = [r for (f, mm), r in confs.items() if mm == m]
            per_mol[k].append(sum(r["knot"] == k for r in mine) / len(mine))
    ci = {k: wilson95(counts[k], n) for k in order}
    return frac, ci, per_mol, "95 %% Wilson interval over %d configurations, as the summary" % n


def types_figure(confs, order, col):
    n = len(confs)
    counts = {k: 0 for k in order}
    for r in confs.values():
        counts[r["knot"]] += 1
    frac, ci, per_mol, method = type_fractions(confs, order)
    fig, ax = plt.subplots(figsize=SIZES["types"])
    fr = [frac[k] for k in order]
    # Rounding can put an interval end a hair inside its fraction (k = 0 or k = n).
    err = [[max(0.0, frac[k] - ci[k][0]) for k in order],
           [max(0.0, ci[k][1] - frac[k]) for k in order]]
    ax.bar(range(len(order)), fr, yerr=err, capsize=6, color=[col[k] for k in order],
           label="all configurations (bar: %s)" % method)
    nmol = len(next(iter(per_mol.values()), []))
    if nmol > 1:
        for i, k in enumerate(order):
            xs = [i + 0.25 * ((j + 0.5) / nmol - 0.5) for j in range(nmol)]
            ax.plot(xs, per_mol[k], "o", color="black", markersize=3,
                    label="one molecule" if i == 0 else None)
    for i, k in enumerate(order):
        ax.text(i, min(1.0, ci[k][1]) + 0.02, str(counts[k]), ha="center", va="bottom", fontsize=9)
    ax.set_xticks(range(len(order)), order)
    ax.set_ylim(0, 1.15)
    ax.set_xlabel("knot type")
    ax.set_ylabel("fraction of configurations")
    ax.set_title("Knot types of %d configurations" % n)
    ax.legend(loc="upper right", fontsize=8)
    fig.subplots_adjust(left=0.1, right=0.97, top=0.92, bottom=0.12)
    return fig


# ---- the fingerprint of a knot map -----------------------------------------

def read_map_labelled(source, configuration=None, probabilities=False):
    """(configuration, cells (start, end, knot), labels) of one configuration
    (the first unless given) of a --map file, its DataFrame (torvex.map) or
    its rows; labels maps a cell end's bead to its residue label ("52A")
    where the map has start_res and end_res (structure input), else {}.
    probabilities: a fourth item, {(start, end): probability} of a map of
    random closures (its probability column), else None."""
    name = os.fspath(source) if isinstance(source, (str, os.PathLike)) else "the map"
    rows, _ = records_of(source, lambda path: read_rows(path, "map"))
    checked(rows, name, MAP_COLUMNS, "map")
    conf = str(configuration) if configuration is not None else rows[0]["configuration"]
    mine = [r for r in rows if r["configuration"] == conf]
    if not mine:
        raise TableError("%s: no configuration %s in the map" % (name, conf))
    cells = [(int(r["start"]), int(r["end"]), r["knot"]) for r in mine]
    labels = {}
    for r in mine:
        for bead, key in ((r["start"], "start_res"), (r["end"], "end_res")):
            if r.get(key):
                labels[int(bead)] = r[key]
    if not probabilities:
        return conf, cells, labels
    held = None
    if mine[0].get("probability", "") != "":
        held = {(int(r["start"]), int(r["end"])): float(r["probability"]) for r in mine}
    return conf, cells, labels, held


def read_map(source, configuration=None):
    """(configuration, cells (start, end, knot)) of one configuration (the
    first unless given) of a --map file, its DataFrame or its rows."""
    conf, cells, _ = read_map_labelled(source, configuration)
    return conf, cells


def residue_number(label):
    """The sequence number of a residue label ("52A" -> 52), None if none."""
    m = re.match(r"-?\d+", label)
    return int(m.group(0)) if m else None


def round_steps():
    """1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, ..."""
    scale = 1
    while True:
        yield from (scale, 2 * scale) + ((scale * 5 // 2,) if scale >= 10 else ()) + (5 * scale,)
        scale *= 10


def residue_ticks(ends, labels, most=8):
    """Ticks of a residue axis: (bead, label) at the first end at or past
    each multiple of a round step of residue numbers (round_steps), the
    smallest step giving at most `most` ticks; the label as written,
    insertion code and all. [] without labels."""
    numbered = [(e, residue_number(labels[e]), labels[e]) for e in ends if e in labels]
    numbered = [t for t in numbered if t[1] is not None]
    if not numbered:
        return []
    lo = min(t[1] for t in numbered)
    hi = max(t[1] for t in numbered)
    step = next(k for k in round_steps() if hi // k - (-(-lo // k)) + 1 <= most)
    ticks = []
    mark = -(-lo // step) * step
    for bead, number, label in numbered:
        if number >= mark:
            ticks.append((bead, label))
            mark = (number // step + 1) * step
    return ticks


def knotted_block(cells, whole, held=None):
    """Open chains: the cells of the whole chain's knot (with random
    closures, of probability 0.5 or more: held) connected to the longest of
    them through cells one grid step apart, and every other such region
    that reaches an end of the chain (a knot before a slipknot of its own
    type), as the programs read the core from the map; a knotted cell cut
    off by unknotted neighbours inside the chain is not in it."""
    ends = sorted({c[0] for c in cells} | {c[1] for c in cells})
    at = {e: i for i, e in enumerate(ends)}
    last = len(ends) - 1
    grid = {(at[s], at[e]): (s, e, k) for s, e, k in cells
            if k == whole and (held is None or held.get((s, e), 1.0) >= 0.5)}
    if not grid:
        return []

    def region(start, seen):
        part, todo = {start}, [start]
        seen.add(start)
        while todo:
            a, b = todo.pop()
            for q in ((a - 1, b), (a + 1, b), (a, b - 1), (a, b + 1)):
                if q in grid and q not in seen:
                    seen.add(q)
                    part.add(q)
                    todo.append(q)
        return part

    seen = set()
    seed = max(grid, key=lambda q: (grid[q][1] - grid[q][0], -q[0], -q[1]))
    block = region(seed, seen)
    for q in sorted(grid):
        if q not in seen:
            part = region(q, seen)
            if any(a == 0 or b == last for a, b in part):
                block |= part
    return [grid[q] for q in block]


def fingerprint_core(cells, held=None):
    """The whole chain's knot (open chain: the cell from the first to the last
    end; ring: the commonest knot of the longest arcs) and its core: on an
    open chain the shortest cell of the knotted block (knotted_block; held:
    {(start, end): probability} of a map of random closures), on a ring the
    shortest cell of the ring's knot; first by start among equals."""
    ends = sorted({c[0] for c in cells} | {c[1] for c in cells})
    n = ends[-1] + 1
    ring = any(s > e for s, e, _ in cells)
    length = lambda c: c[1] - c[0] if c[1] > c[0] else c[1] + n - c[0]
    if not ring:
        whole = next((k for s, e, k in cells if s == ends[0] and e == ends[-1]), "UN")
        knotted = knotted_block(cells, whole, held) if whole != "UN" else []
    else:
        longest = max(length(c) for c in cells)
        kinds = [k for *se, k in cells if length((se[0], se[1])) == longest]
        whole = max(sorted(set(kinds)), key=kinds.count)
        knotted = [c for c in cells if c[2] == whole and whole != "UN"]
    core = min(knotted, key=lambda c: (length(c), c[0], c[1])) if knotted else None
    return whole, core


def residue_axes(ax, starts, ends, labels):
    """Residue labels at readable steps on both axes (beads stay the
    coordinates); False when the map has no labels."""
    xt, yt = residue_ticks(starts, labels), residue_ticks(ends, labels)
    if not xt or not yt:
        return False
    ax.set_xticks([b for b, _ in xt], [l for _, l in xt])
    ax.set_yticks([b for b, _ in yt], [l for _, l in yt])
    return True


def fingerprint_figure(conf, cells, labels=None, core=None, chain=None, held=None):
    """Subchain start on the horizontal axis, end on the vertical one, one
    colour per knot type (the unknot light grey), the core marked: `core`
    (start, end) when given (the programs' summary), else fingerprint_core's
    (held: the cells' probabilities over random closures, or None).
    labels ({bead: residue label}): axes and core in residues."""
    import numpy as np

    starts = sorted({c[0] for c in cells})
    ends = sorted({c[1] for c in cells})
    si = {v: i for i, v in enumerate(starts)}
    ei = {v: i for i, v in enumerate(ends)}
    counts = {}
    for c in cells:
        counts[c[2]] = counts.get(c[2], 0) + 1
    order = knot_order(counts)
    col = colours(order)
    code = {k: i for i, k in enumerate(order)}
    grid = np.full((len(ends), len(starts)), np.nan)
    for s, e, k in cells:
        grid[ei[e], si[s]] = code[k]
    fig, ax = plt.subplots(figsize=SIZES["fingerprint"])
    cmap = matplotlib.colors.ListedColormap([col[k] for k in order])
    cmap.set_bad((1, 1, 1, 1))
    step_s = starts[1] - starts[0] if len(starts) > 1 else 1
    step_e = ends[1] - ends[0] if len(ends) > 1 else 1
    ax.imshow(np.ma.masked_invalid(grid), origin="lower", cmap=cmap, vmin=-0.5,
              vmax=len(order) - 0.5, interpolation="nearest", aspect="auto",
              extent=(starts[0] - step_s / 2, starts[-1] + step_s / 2,
                      ends[0] - step_e / 2, ends[-1] + step_e / 2))
    whole, shortest = fingerprint_core(cells, held)
    core = core or shortest
    labels = labels or {}
    if core:
        ax.plot([core[0]], [core[1]], marker="x", color="black", markersize=12, mew=2.5)
        text = "core %d..%d" % (core[0], core[1])
        if core[0] in labels and core[1] in labels:
            text = "core %s..%s (beads %d..%d)" % (labels[core[0]], labels[core[1]], core[0],
                                                   core[1])
        ax.annotate(text, (core[0], core[1]), textcoords="offset points", xytext=(8, -14))
    unit = "bead"
    if residue_axes(ax, starts, ends, labels):
        unit = "residue" if chain is None else "residue of chain %s" % chain
    ax.set_xlabel("subchain start (%s)" % unit)
    ax.set_ylabel("subchain end (%s)" % unit)
    ax.set_title("knot fingerprint, configuration %s (whole chain: %s)" % (conf, whole))
    ax.legend(handles=[Patch(color=col[k], label=k) for k in order], loc="lower right",
              fontsize="small")
    fig.tight_layout()
    return fig


# ---- the package's functions -----------------------------------------------

def figures_and_notes(table, search=None):
    """The figures of a table and what was left out, as (figures, notes):
    figures as figures() gives them, notes one line for each picture the
    table cannot give (no length picture without arcs)."""
    rows = rows_of(table)
    confs, order, col, search = prepared(rows, search)
    figs = {"position": position_figure(rows, search, col)}
    reason = no_length_reason(rows, search)
    if reason is None:
        figs["length"] = length_figure(rows, search, col)
    figs["types"] = types_figure(confs, order, col)
    return figs, [reason] if reason else []


def figures(table, search=None):
    """The figures of a table (rows, DataFrame or file name): {"position",
    "length", "types"}; without "length" (and with a warning saying so) when
    the table holds no knotted arc of the search (Torvex_identify)."""
    figs, notes = figures_and_notes(table, search)
    for text in notes:
        warnings.warn(text, stacklevel=2)
    return figs


def positions(table, search=None):
    """The knotted arc along the chain against frame (or timestep), one
    panel per molecule (up to 6), colour by knot type; the knot type over
    time for a table without arcs. A matplotlib Figure."""
    rows = rows_of(table)
    _, _, col, search = prepared(rows, search)
    return position_figure(rows, search, col)


def lengths(table, search=None):
    """The distribution of knotted length per knot type; a Figure.
    TableError for a table without knotted arcs of the search."""
    rows = rows_of(table)
    _, _, col, search = prepared(rows, search)
    return length_figure(rows, search, col)


def types(table):
    """Knot-type fractions over all configurations with 95 % intervals from
    block averages over time, and each molecule's fraction; a Figure."""
    rows = rows_of(table)
    confs, order, col, _ = prepared(rows)
    return types_figure(confs, order, col)


def fingerprint(map_path_or_df, configuration=None):
    """The knot fingerprint of one configuration (the first unless given)
    of a --map file, its DataFrame or the DataFrame of torvex.map; a Figure.
    Axes in residues where the map names them (structure input: the file's
    start_res and end_res; torvex.map of a ProteinChain), beads otherwise;
    torvex.map's core (its attrs) is the one marked."""
    conf, cells, labels, held = read_map_labelled(map_path_or_df, configuration, True)
    attrs = getattr(map_path_or_df, "attrs", None) or {}
    core = None
    if attrs.get("core_start") is not None and attrs.get("core_end") is not None:
        core = (int(attrs["core_start"]), int(attrs["core_end"]))
        for bead, key in zip(core, ("core_start_res", "core_end_res")):
            if attrs.get(key):  # a core moved off the grid names its own residues
                labels.setdefault(bead, attrs[key])
    return fingerprint_figure(conf, cells, labels, core, attrs.get("chain"), held)


# ---- the linking pictures (Torvex_link's summary) --------------------------

LINK_SIZES = {"links": (8, 5), "degrees": (7, 5)}  # inches
LINK_SUMMARY_COLUMNS = ["frame", "timestep", "rings", "linked_rings", "largest", "degrees"]


def read_link_summary(source):
    """The per-frame lines of a Torvex_link summary (header '# frame ...'),
    or the DataFrame of torvex.links(...).attrs["summary"], as dicts."""
    if hasattr(source, "to_dict"):
        rows = [{k: "" if v is None else str(v) for k, v in r.items()}
                for r in source.to_dict("records")]
        name = "the summary"
    else:
        name = source
        try:
            with open(source, newline="") as f:
                lines = [l.rstrip("\n") for l in f if l.strip()]
        except (OSError, UnicodeDecodeError) as e:
            raise TableError("%s: cannot read the link summary (%s)" % (source, e))
        if not lines or not lines[0].startswith("# frame"):
            raise TableError("%s: not a Torvex_link summary (no '# frame' header)" % source)
        head = lines[0][2:].split("\t")
        rows = [dict(zip(head, l.split("\t"))) for l in lines[1:] if not l.startswith("#")]
    checked(rows, name, LINK_SUMMARY_COLUMNS, "link summary")
    return rows


def _link_x(rows):
    key = "timestep" if all(r["timestep"] not in ("", "None", "nan") for r in rows) else "frame"
    return key, [float(r[key]) for r in rows]


def links_over_time(rows):
    """Fraction of rings in a linked pair and the largest cluster's share of
    the rings against frame (or timestep)."""
    key, xs = _link_x(rows)
    rings = [max(int(r["rings"]), 1) for r in rows]
    linked = [int(r["linked_rings"]) / n for r, n in zip(rows, rings)]
    largest = [int(r["largest"]) / n for r, n in zip(rows, rings)]
    fig, ax = plt.subplots(figsize=LINK_SIZES["links"], dpi=DPI)
    style = "o-" if len(xs) < 40 else "-"
    ax.plot(xs, linked, style, color="tab:blue", label="rings in a linked pair")
    ax.plot(xs, largest, style, color="tab:red", label="largest cluster")
    ax.set_ylim(0, 1.02)
    ax.set_xlabel(key)
    ax.set_ylabel("fraction of the rings")
    ax.set_title("Linked rings per frame")
    ax.legend(loc="best")
    fig.tight_layout()
    return fig


def degree_histogram(rows):
    """How many rings each ring is linked with, over all frames."""
    counts = {}
    for r in rows:
        for item in filter(None, r["degrees"].split(",")):
            d, c = item.split(":")
            counts[int(d)] = counts.get(int(d), 0) + int(c)
    total = sum(counts.values())
    fig, ax = plt.subplots(figsize=LINK_SIZES["degrees"], dpi=DPI)
    if total:
        ds = sorted(counts)
        ax.bar(ds, [counts[d] / total for d in ds], color="tab:blue", width=0.8)
        ax.set_xticks(ds)
    else:
        note(ax, "no rings")
    ax.set_xlabel("rings linked with (degree)")
    ax.set_ylabel("fraction of the rings")
    ax.set_title("Degree distribution, %d frame%s" % (len(rows), "" if len(rows) == 1 else "s"))
    fig.tight_layout()
    return fig


def link_figures(source):
    """Both linking pictures of a summary file or DataFrame, by name."""
    rows = read_link_summary(source)
    return {"links": links_over_time(rows), "degrees": degree_histogram(rows)}
