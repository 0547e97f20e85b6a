#!/usr/bin/python3
"""Pictures of a Torvex table (the -o output of Torvex_ring / Torvex_linear /
Torvex_identify).

usage: plot_knots.py TABLE [-o PREFIX] [--search BU|TD|UNS]

Writes, as PNG and SVG:
  PREFIX_position  the knotted arc along the chain against frame (or
                   timestep): a band from start to end bead per configuration,
                   arcs through the chain's last bead drawn in two pieces,
                   colour by knot type, one panel per molecule (up to 6);
  PREFIX_length    the distribution of knotted length per knot type;
  PREFIX_types     knot-type fractions over all configurations with Wilson
                   95 % intervals.
PREFIX defaults to the table's name without its extension. The arcs are those
of one search: --search, else the first of BU, TD, UNS in the table.

       plot_knots.py --fingerprint MAP [-o PREFIX] [--configuration C]

draws instead the knot fingerprint of one configuration (the first in MAP
unless --configuration) from a --map file of the locators: PREFIX_fingerprint
(PNG and SVG), subchain start on the horizontal axis, end on the vertical
one, one colour per knot type (the unknot light grey), the knot core (the
shortest subchain of the whole chain's knot) marked with a cross.
Needs Debian's python3-matplotlib (scripts/setup.sh installs it).
"""
import argparse
import csv
import math
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.collections import PolyCollection  # noqa: E402
from matplotlib.patches import Patch  # noqa: E402

DPI = 100
SIZES = {"position": (10, 6), "length": (8, 5), "types": (8, 5)}  # inches
MAX_PANELS = 6
COLUMNS = ["frame", "timestep", "molecule", "beads", "adet1", "adet2", "knot",
           "search", "start", "end", "length"]


def read_table(path):
    try:
        with open(path, newline="") as f:
            rows = list(csv.DictReader(f, delimiter="\t"))
    except (OSError, UnicodeDecodeError, csv.Error) as e:
        sys.exit("%s: cannot read the table (%s)" % (path, e))
    missing = [c for c in COLUMNS if rows and c not in rows[0]]
    if missing:
        sys.exit("%s: not a Torvex table (missing columns %s)" % (path, " ".join(missing)))
    if not rows:
        sys.exit("%s: the table has no rows: nothing to draw" % path)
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


def save(fig, prefix, name):
    for ext in ("png", "svg"):
        fig.savefig("%s_%s.%s" % (prefix, name, ext), dpi=DPI)
    plt.close(fig)


def note(ax, text):
    ax.text(0.5, 0.5, text, transform=ax.transAxes, ha="center", va="center", color="0.4")


def plot_position(rows, search, col, prefix):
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
    save(fig, prefix, "position")


def plot_length(rows, search, col, prefix):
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
    save(fig, prefix, "length")


def plot_types(confs, order, col, prefix):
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
    save(fig, prefix, "types")


MAP_COLUMNS = ["configuration", "start", "end", "knot", "adet1", "adet2"]


def read_map(path, configuration):
    """Cells (start, end, knot) of one configuration of a --map file."""
    try:
        with open(path, newline="") as f:
            rows = list(csv.DictReader(f, delimiter="\t"))
    except (OSError, UnicodeDecodeError, csv.Error) as e:
        sys.exit("%s: cannot read the map (%s)" % (path, e))
    missing = [c for c in MAP_COLUMNS if rows and c not in rows[0]]
    if missing:
        sys.exit("%s: not a Torvex map (missing columns %s)" % (path, " ".join(missing)))
    if not rows:
        sys.exit("%s: the map has no rows: nothing to draw" % path)
    conf = configuration if configuration is not None else rows[0]["configuration"]
    cells = [(int(r["start"]), int(r["end"]), r["knot"]) for r in rows if r["configuration"] == conf]
    if not cells:
        sys.exit("%s: no configuration %s in the map" % (path, conf))
    return conf, cells


def fingerprint_core(cells):
    """The whole chain's knot (open chain: the cell from the first to the last
    end; ring: the commonest knot of the longest arcs) and its shortest cell."""
    ends = sorted({c[0] for c in cells} | {c[1] for c in cells})
    n = ends[-1] + 1
    ring = any(s > e for s, e, _ in cells)
    length = lambda c: c[1] - c[0] if c[1] > c[0] else c[1] + n - c[0]
    if not ring:
        whole = next((k for s, e, k in cells if s == ends[0] and e == ends[-1]), "UN")
    else:
        longest = max(length(c) for c in cells)
        kinds = [k for *se, k in cells if length((se[0], se[1])) == longest]
        whole = max(sorted(set(kinds)), key=kinds.count)
    knotted = [c for c in cells if c[2] == whole and whole != "UN"]
    core = min(knotted, key=lambda c: (length(c), c[0])) if knotted else None
    return whole, core


def plot_fingerprint(path, configuration, prefix):
    """The fingerprint picture of one configuration of a --map file."""
    import numpy as np

    conf, cells = read_map(path, configuration)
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
    fig, ax = plt.subplots(figsize=(7, 6))
    cmap = matplotlib.colors.ListedColormap([col[k] for k in order])
    cmap.set_bad((1, 1, 1, 1))
    step_s = starts[1] - starts[0] if len(starts) > 1 else 1
    step_e = ends[1] - ends[0] if len(ends) > 1 else 1
    ax.imshow(np.ma.masked_invalid(grid), origin="lower", cmap=cmap, vmin=-0.5,
              vmax=len(order) - 0.5, interpolation="nearest", aspect="auto",
              extent=(starts[0] - step_s / 2, starts[-1] + step_s / 2,
                      ends[0] - step_e / 2, ends[-1] + step_e / 2))
    whole, core = fingerprint_core(cells)
    if core:
        ax.plot([core[0]], [core[1]], marker="x", color="black", markersize=12, mew=2.5)
        ax.annotate("core %d..%d" % (core[0], core[1]), (core[0], core[1]),
                    textcoords="offset points", xytext=(8, -14))
    ax.set_xlabel("subchain start (bead)")
    ax.set_ylabel("subchain end (bead)")
    ax.set_title("knot fingerprint, configuration %s (whole chain: %s)" % (conf, whole))
    ax.legend(handles=[Patch(color=col[k], label=k) for k in order], loc="lower right",
              fontsize="small")
    fig.tight_layout()
    save(fig, prefix, "fingerprint")
    print("%s_fingerprint.png %s_fingerprint.svg" % (prefix, prefix))


def main(argv):
    if "--fingerprint" in argv:
        ap = argparse.ArgumentParser(description="The knot fingerprint of a Torvex map.")
        ap.add_argument("--fingerprint", required=True, metavar="MAP")
        ap.add_argument("-o", dest="prefix", help="output prefix (default: MAP without extension)")
        ap.add_argument("--configuration", help="configuration to draw (default: the first)")
        a = ap.parse_args(argv)
        plot_fingerprint(a.fingerprint, a.configuration,
                         a.prefix or os.path.splitext(a.fingerprint)[0])
        return
    ap = argparse.ArgumentParser(description="Pictures of a Torvex table.")
    ap.add_argument("table")
    ap.add_argument("-o", dest="prefix", help="output prefix (default: TABLE without extension)")
    ap.add_argument("--search", help="BU, TD or UNS (default: the first in the table)")
    a = ap.parse_args(argv)
    rows = read_table(a.table)
    prefix = a.prefix or os.path.splitext(a.table)[0]
    confs = configurations(rows)
    counts = {}
    for r in confs.values():
        counts[r["knot"]] = counts.get(r["knot"], 0) + 1
    order = knot_order(counts)
    col = colours(order + sorted({r["knot"] for r in rows} - set(order)))
    search = pick_search(rows, a.search)
    plot_position(rows, search, col, prefix)
    plot_length(rows, search, col, prefix)
    plot_types(confs, order, col, prefix)
    for name in ("position", "length", "types"):
        print("%s_%s.png %s_%s.svg" % (prefix, name, prefix, name))


if __name__ == "__main__":
    main(sys.argv[1:])
