#!/usr/bin/python3
"""What the table pictures of torvex.plot show, read back from the drawn
figures: whole-number length bins and ticks, position axes that fit the
frames, tie marks inside their panel and clear of the title, no length
picture for a table without arcs, type intervals equal to the ones the
programs' summary prints for the same run, and fingerprint axes in residues
for a map of a structure.

usage: test_plot_pictures.py SOURCE_DIR BIN_DIR"""
import importlib.util
import os
import subprocess
import sys
import tempfile
import warnings

import matplotlib

matplotlib.use("Agg")

COLUMNS = ["frame", "timestep", "molecule", "beads", "adet1", "adet2", "knot", "candidates",
           "search", "start", "end", "length"]


def load_plot(src):
    sys.dont_write_bytecode = True  # no __pycache__ in the repository
    found = importlib.util.spec_from_file_location(
        "torvex_plot", os.path.join(src, "python", "torvex", "plot.py"))
    mod = importlib.util.module_from_spec(found)
    found.loader.exec_module(mod)
    return mod


def row(frame, mol, knot="3_1", start=None, end=None, timestep="", beads=80, search="BU"):
    """One table row as the -o file has it (strings, missing values empty)."""
    arc = start is not None
    length = (end - start if end > start else end + beads - start) if arc else ""
    values = [frame, timestep, mol, beads, 3, 7, knot, knot, search if knot != "UN" else "",
              start if arc else "", end if arc else "", length]
    return {c: "" if v is None else str(v) for c, v in zip(COLUMNS, values)}


def arc_of_length(frame, length, knot="3_1"):
    return row(frame, 1, knot, 10, 10 + length)


def check_length_bins(pk):
    # (lengths, bin edges): one whole length per bin up to 40 lengths, then
    # whole numbers of lengths per bin.
    cases = [
        ([33, 34], [32.5, 33.5, 34.5]),
        ([7], [6.5, 7.5]),
        ([10, 12], [9.5, 10.5, 11.5, 12.5]),
        (list(range(1, 41)), [0.5 + i for i in range(41)]),
        ([1, 41], [0.5 + 2 * i for i in range(22)]),
        ([5, 100], [4.5 + 3 * i for i in range(33)]),
    ]
    for lengths, edges in cases:
        got = pk.length_bins(lengths)
        assert got == edges, (lengths, got)
        assert all(e - int(e) == 0.5 for e in got), got
    # Two arcs of 33 and 34 beads: two separate bars on whole-number ticks.
    rows = [arc_of_length(0, 33), arc_of_length(1, 34)]
    fig = pk.lengths(rows)
    ax = fig.axes[0]
    bars = [p for p in ax.patches if p.get_height() > 0]
    assert len(bars) == 2, [(p.get_x(), p.get_width()) for p in bars]
    left, right = sorted(bars, key=lambda p: p.get_x())
    assert left.get_x() + left.get_width() < right.get_x(), "the bars touch: one block"
    assert 32.5 <= left.get_x() and right.get_x() + right.get_width() <= 34.5
    lo, hi = ax.get_xlim()
    ticks = [t for t in ax.get_xticks() if lo <= t <= hi]
    assert ticks and all(float(t).is_integer() for t in ticks), ticks
    assert 33 in ticks and 34 in ticks, ticks
    counts = [t for t in ax.get_yticks() if t <= ax.get_ylim()[1]]
    assert all(float(t).is_integer() for t in counts), counts


def check_position_axis(pk):
    # (timesteps of the frames, band width, axis limits): a band at most a
    # fifth of the run wide, the axis a little beyond the first and last frame.
    cases = [
        ([0, 1000], 200.0, (-100.0, 1100.0)),
        ([0, 1, 2], 0.4, (-0.2, 2.2)),
        ([5000], 1.0, (4999.0, 5001.0)),
        ([3000 * i for i in range(31)], 3000.0, (-2250.0, 92250.0)),
        ([0, 10, 20, 1000], 10.0, (-25.0, 1025.0)),
    ]
    for steps, width, limits in cases:
        rows = [row(i, 1, "3_1", 10, 40, timestep=t) for i, t in enumerate(steps)]
        xs, w, lim = pk.frame_width(rows)
        assert (w, lim) == (width, limits), (steps, w, lim)
        fig = pk.positions(rows)
        ax = fig.axes[0]
        assert ax.get_xlim() == limits, (steps, ax.get_xlim())
        ticks = [t for t in ax.get_xticks() if limits[0] <= t <= limits[1]]
        if len(steps) <= 10:  # a few frames: a tick at each, and only there
            assert list(ticks) == [float(t) for t in steps], (steps, ticks)
        bands = ax.collections[0].get_paths()
        for path in bands:
            x0, x1 = path.vertices[:, 0].min(), path.vertices[:, 0].max()
            assert limits[0] <= x0 and x1 <= limits[1], (steps, x0, x1)
        matplotlib.pyplot.close(fig)
    # The knot type over time of a table without arcs: the same ticks.
    rows = [row(i, 1, "3_1", timestep=t, search="") for i, t in enumerate((0, 1000))]
    fig = pk.positions(rows)
    assert list(fig.axes[-1].get_xticks()) == [0.0, 1000.0], fig.axes[-1].get_xticks()
    matplotlib.pyplot.close(fig)


def check_tie_marks(pk):
    # Ties in the top panel, on a plain arc and on an arc across the wrap:
    # the marks lie inside their panel, above every band, clear of the title.
    for first, second in (((10, 40), (45, 75)), ((70, 12), (30, 52))):
        rows = [row(0, 1, "3_1", 5, 30), row(1, 1, "3_1", *first), row(1, 1, "3_1", *second),
                row(2, 1, "3_1", 8, 33), row(0, 2, "UN"), row(1, 2, "UN"), row(2, 2, "UN")]
        fig = pk.positions(rows)
        fig.canvas.draw()
        ax = fig.axes[0]
        marks = [ln for ln in ax.get_lines() if ln.get_marker() == "v"]
        assert len(marks) == 1 and len(marks[0].get_xdata()) == 1, marks
        box = marks[0].get_window_extent()
        panel = ax.get_window_extent()
        title = ax.title.get_window_extent()
        assert panel.x0 <= box.x0 and box.x1 <= panel.x1, (box, panel)
        assert panel.y0 <= box.y0 and box.y1 <= panel.y1, (box, panel)
        assert not box.overlaps(title), (box, title)
        top = max(v for p in ax.collections[0].get_paths() for v in p.vertices[:, 1])
        assert marks[0].get_ydata()[0] > top, (marks[0].get_ydata(), top)
        matplotlib.pyplot.close(fig)


def check_no_length_picture(pk):
    # (table, what the missing picture's note says): identify-only, and a
    # locator's table of unknots, and one whose search found no arc.
    cases = [
        ([row(0, 1, search=""), row(1, 1, "UN")], "the table holds no knotted arcs"),
        ([row(0, 1, "UN"), row(0, 2, "UN")], "the table holds no knotted arcs"),
        ([row(0, 1), row(1, 1)], "the BU search found no knotted arc"),
    ]
    for rows, says in cases:
        with warnings.catch_warnings(record=True) as seen:
            warnings.simplefilter("always")
            figs = pk.figures(rows)
        assert sorted(figs) == ["position", "types"], sorted(figs)
        assert [str(w.message) for w in seen] == ["no length picture: " + says], seen
        try:
            pk.lengths(rows)
            raise AssertionError("lengths() drew a table without arcs")
        except pk.TableError as e:
            assert says in str(e), e
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # a table with arcs draws all three, silently
        assert sorted(pk.figures([arc_of_length(0, 30)])) == ["length", "position", "types"]


def summary_intervals(path):
    """knot -> (ci95_low, ci95_high) as the summary file prints them."""
    out, table = {}, False
    with open(path) as f:
        for line in f:
            cells = line.rstrip("\n").split("\t")
            if cells[0] == "knot":
                table = True
            elif table and len(cells) == 5:
                out[cells[0]] = (cells[3], cells[4])
            else:
                table = False
    return out


def check_type_intervals(pk, src, bindir, d):
    # The error bars of the type picture are the summary's intervals, for
    # runs of equal and of unequal fractions.
    ex = os.path.join(src, "examples")
    mixed = os.path.join(d, "mixed.dat")
    with open(mixed, "w") as f:
        with open(os.path.join(ex, "rings.dat")) as r:
            f.write(r.read())
        f.write(subprocess.run([os.path.join(bindir, "Sealvo"), os.path.join(ex, "chains.dat")],
                               capture_output=True, text=True, check=True).stdout)
    runs = [
        [os.path.join(ex, "lammps", "rings.lammpstrj")],
        ["-n", "100", os.path.join(ex, "dump.0"), os.path.join(ex, "dump.1000")],
        [mixed],
    ]
    for i, inputs in enumerate(runs):
        table, summary = os.path.join(d, "t%d.tsv" % i), os.path.join(d, "s%d.tsv" % i)
        subprocess.run([os.path.join(bindir, "Torvex_identify"), "-r", "1", "-q", "-o", table,
                        "--summary", summary] + inputs, capture_output=True, check=True)
        want = summary_intervals(summary)
        rows = pk.read_table(table)
        confs, order, _, _ = pk.prepared(rows)
        _, ci, _, _ = pk.type_fractions(confs, order)
        got = {k: ("%.4f" % lo, "%.4f" % hi) for k, (lo, hi) in ci.items()}
        assert got == want, (inputs, got, want)
        assert any(float(hi) - float(lo) > 0.1 for lo, hi in want.values()), want
        # ... and those are the ends of the bars' error lines.
        fig = pk.types(rows)
        bars = [c for c in fig.axes[0].containers if hasattr(c, "has_yerr") and c.has_yerr]
        segments = bars[0].lines[2][0].get_segments()
        drawn = {k: ("%.4f" % s[0][1], "%.4f" % s[1][1]) for k, s in zip(order, segments)}
        assert drawn == want, (inputs, drawn, want)
        matplotlib.pyplot.close(fig)


def chain_labels(n):
    """Residue labels 1..49, 50A, 50B, 50C, 51, ...: a round number reached
    only by inserted residues."""
    labels = [str(i + 1) for i in range(49)] + ["50A", "50B", "50C"]
    return labels + [str(51 + i) for i in range(n - len(labels))]


def check_fingerprint_residues(pk, src, bindir, d):
    # A knotted chain read from a PDB file with insertion codes: the map file
    # names the cell ends' residues, and the picture's axes are residues at
    # round steps, insertion codes shown, the core named by residue; the
    # same chain as coordinates gives bead axes.
    with open(os.path.join(src, "examples", "chains.dat")) as f:
        n = int(f.readline())
        xyz = [[float(v) for v in f.readline().split()] for _ in range(n)]
    labels = chain_labels(n)
    with open(os.path.join(d, "p.pdb"), "w") as f:
        for i, (p, lab) in enumerate(zip(xyz, labels)):
            code = lab[-1] if lab[-1].isalpha() else " "
            f.write("ATOM  %5d  CA  ALA A%4d%s   %8.3f%8.3f%8.3f  1.00 20.00           C\n"
                    % (i + 1, int(lab.rstrip("ABC")), code, *p))
        f.write("END\n")
    with open(os.path.join(d, "c.dat"), "w") as f:
        f.write("%d\n" % n + "".join("%.3f %.3f %.3f\n" % tuple(p) for p in xyz))
    for name in ("p.pdb", "c.dat"):
        subprocess.run([os.path.join(bindir, "Torvex_linear"), "-b", "-q", "-r", "1", "--map",
                        "--map-stride", "2", name], cwd=d, capture_output=True, check=True)
    path = os.path.join(d, "MAP__p.tsv")
    _, _, got = pk.read_map_labelled(path)
    want = {b: labels[b] for b in list(range(0, n, 2)) + [n - 1]}
    assert got == want, sorted(set(got.items()) ^ set(want.items()))[:5]
    fig = pk.fingerprint(path)
    fig.canvas.draw()
    ax = fig.axes[0]
    for axis, ticks in ((ax.xaxis, ax.get_xticks()), (ax.yaxis, ax.get_yticks())):
        texts = [t.get_text() for t in axis.get_ticklabels()]
        assert texts == [labels[int(b)] for b in ticks], (texts, ticks)
        assert 3 <= len(texts) <= 8, texts
    # steps of 25 residues (at stride 2 the first end past each); 50 is
    # reached at an inserted residue
    xt = [t.get_text() for t in ax.xaxis.get_ticklabels()]
    assert xt[:3] == ["25", "50B", "75"], xt
    assert ax.get_xlabel() == "subchain start (residue)", ax.get_xlabel()
    note = [t.get_text() for t in ax.texts if t.get_text().startswith("core ")]
    assert len(note) == 1 and "(beads " in note[0], note
    first, last = note[0].split()[1].split("..")
    assert first in labels and last in labels, note
    matplotlib.pyplot.close(fig)
    fig = pk.fingerprint(os.path.join(d, "MAP__c.tsv"))
    ax = fig.axes[0]
    assert ax.get_xlabel() == "subchain start (bead)", ax.get_xlabel()
    assert not [t for t in ax.texts if "beads" in t.get_text()]
    matplotlib.pyplot.close(fig)


def main():
    src, bindir = sys.argv[1], os.path.abspath(sys.argv[2])
    pk = load_plot(src)
    check_length_bins(pk)
    check_position_axis(pk)
    check_tie_marks(pk)
    check_no_length_picture(pk)
    with tempfile.TemporaryDirectory() as d:
        check_type_intervals(pk, src, bindir, d)
    with tempfile.TemporaryDirectory() as d:
        check_fingerprint_residues(pk, src, bindir, d)
    print("plot pictures: bins, axes, tie marks, skipped lengths, intervals and residue axes "
          "checked")


if __name__ == "__main__":
    main()
