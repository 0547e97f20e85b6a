#!/usr/bin/python3
"""Pictures of a Torvex table (the -o output of Torvex_ring / Torvex_linear /
Torvex_identify).

usage: plot_knots.py TABLE [-o PREFIX] [--search BU|TD|UNS]

Writes, as PNG and SVG:
  PREFIX_position  the knotted arc along the chain against frame (or
                   timestep): a band from start to end bead per configuration,
                   colour by knot type, one panel per molecule (up to 6). An
                   arc through bead 0 of a ring is one band across the wrap
                   (the bead axis then runs on past the last bead, dashed line);
                   where a search reports several equal arcs the first is
                   drawn and the tie marked; unknotted configurations of a
                   knotted molecule are grey columns. A table without arcs
                   (Torvex_identify) shows the knot type over time instead;
  PREFIX_length    the distribution of knotted length per knot type (not
                   drawn for a table without arcs: a line on stderr says so);
  PREFIX_types     knot-type fractions over all configurations, with the
                   95 % Wilson intervals of the programs' summary, and the
                   fraction of each molecule as dots.
PREFIX defaults to the table's name without its extension. The arcs are those
of one search: --search, else the first of BU, TD, UNS in the table. Colours
belong to knot types, the same in every figure and every run. Columns are
read by name, so tables with further columns draw the same.

       plot_knots.py --fingerprint MAP [-o PREFIX] [--configuration C]

draws instead the knot fingerprint of one configuration (the first in MAP
unless --configuration) from a --map file of the locators: PREFIX_fingerprint
(PNG and SVG), subchain start on the horizontal axis, end on the vertical
one, one colour per knot type (the unknot light grey), the knot core (an
open chain's: the shortest cell of the knotted block, as the programs read
it on the grid; a ring's: the shortest cell of its knot) marked with a
cross. A map of
structure input (its start_res and end_res columns) has residue axes:
ticks at round steps of residue numbers, insertion codes as written, and
the core named by residue; other maps have bead axes.
       plot_knots.py --links SUMMARY [-o PREFIX]

draws from a Torvex_link summary (--summary, or its standard output)
PREFIX_links (the fraction of rings in a linked pair and the largest
cluster's share of the rings against frame or timestep) and PREFIX_degrees
(how many rings each ring is linked with, over all frames).
The drawing lives in python/torvex/plot.py (torvex.plot), loaded from the
source tree, so the compiled package is not needed.
Needs Debian's python3-matplotlib (scripts/setup.sh installs it).
"""
import argparse
import importlib.util
import os
import sys

import matplotlib

matplotlib.use("Agg")


def load_plot_module():
    """python/torvex/plot.py from the source tree beside this script."""
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "..", "python", "torvex", "plot.py")
    found = importlib.util.spec_from_file_location("torvex_plot", path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def draw_fingerprint(plot, argv):
    ap = argparse.ArgumentParser(description="The knot fingerprint of a Torvex map.")
    ap.add_argument("--fingerprint", required=True, metavar="MAP")
    ap.add_argument("-o", dest="prefix", help="output prefix (default: MAP without extension)")
    ap.add_argument("--configuration", help="configuration to draw (default: the first)")
    a = ap.parse_args(argv)
    prefix = a.prefix or os.path.splitext(a.fingerprint)[0]
    plot.check_writable(prefix)
    fig = plot.fingerprint(a.fingerprint, a.configuration)
    print(" ".join(plot.save(fig, prefix, "fingerprint")))


def draw_links(plot, argv):
    ap = argparse.ArgumentParser(description="The linking pictures of a Torvex_link summary.")
    ap.add_argument("--links", required=True, metavar="SUMMARY")
    ap.add_argument("-o", dest="prefix", help="output prefix (default: SUMMARY without extension)")
    a = ap.parse_args(argv)
    prefix = a.prefix or os.path.splitext(a.links)[0]
    plot.check_writable(prefix)
    for name, fig in plot.link_figures(a.links).items():
        print(" ".join(plot.save(fig, prefix, name)))


def draw_table(plot, argv):
    ap = argparse.ArgumentParser(description="Pictures of a Torvex table.")
    ap.add_argument("table")
    ap.add_argument("-o", dest="prefix", help="output prefix (default: TABLE without extension)")
    ap.add_argument("--search", help="BU, TD or UNS (default: the first in the table)")
    a = ap.parse_args(argv)
    rows = plot.read_table(a.table)
    prefix = a.prefix or os.path.splitext(a.table)[0]
    plot.check_writable(prefix)
    figs, notes = plot.figures_and_notes(rows, a.search)
    written = [plot.save(fig, prefix, name) for name, fig in figs.items()]
    for paths in written:
        print(" ".join(paths))
    for text in notes:
        print(text, file=sys.stderr)


def main(argv):
    plot = load_plot_module()
    try:
        if "--fingerprint" in argv:
            draw_fingerprint(plot, argv)
        elif "--links" in argv:
            draw_links(plot, argv)
        else:
            draw_table(plot, argv)
    except (plot.TableError, plot.PictureError) as e:
        sys.exit(str(e))


if __name__ == "__main__":
    main(sys.argv[1:])
