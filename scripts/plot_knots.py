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
Needs Debian's python3-matplotlib (scripts/setup.sh installs it).
"""
import argparse
import importlib.util
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

DPI = 100


def load_plot_module():
    """The figures live in the torvex package (python/torvex/plot.py); it is
    loaded from the source tree alone, so the compiled module is not needed."""
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "..", "python", "torvex", "plot.py")
    spec = importlib.util.spec_from_file_location("torvex_plot", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def save(fig, prefix, name):
    for ext in ("png", "svg"):
        fig.savefig("%s_%s.%s" % (prefix, name, ext), dpi=DPI)
    plt.close(fig)


def main(argv):
    ap = argparse.ArgumentParser(description="Pictures of a Torvex table.")
    ap.add_argument("table")
    ap.add_argument("-o", dest="prefix", help="output prefix (default: TABLE without extension)")
    ap.add_argument("--search", help="BU, TD or UNS (default: the first in the table)")
    a = ap.parse_args(argv)
    tp = load_plot_module()
    try:
        rows = tp.read_table(a.table)
    except tp.TableError as e:
        sys.exit(str(e))
    prefix = a.prefix or os.path.splitext(a.table)[0]
    for name, fig in tp.figures(rows, a.search).items():
        save(fig, prefix, name)
    for name in ("position", "length", "types"):
        print("%s_%s.png %s_%s.svg" % (prefix, name, prefix, name))


if __name__ == "__main__":
    main(sys.argv[1:])
