#!/usr/bin/python3
"""Opens pages of Torvex_view in headless Chromium and checks what they draw:
the bundled LAMMPS run (three rings over 31 frames) and a protein-like open
trefoil with its knot map, and a table with slipknot, probability and
handedness columns. From the page's own state and from screenshot
pixels: the chain is drawn, each bead has the colour the table gives it, the
frame slider and the molecule choice change the drawn arc, a fingerprint
click highlights the subchain, hovering names the bead; no console error, no
request beyond the page itself. Also: torvex.view writes the same bytes.

usage: test_view_page.py SOURCE_DIR BIN_DIR (exit 77: no Chromium, three.js or PIL)"""
import csv
import importlib.util
import os
import subprocess
import sys
import tempfile

SKIP = 77
NAMES = ("MET", "GLY", "LEU", "SER", "ALA", "LYS", "GLU", "VAL")


def need(cond, why):
    if not cond:
        print("skipped: " + why)
        sys.exit(SKIP)


def rows_of(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def in_arc(k, start, end):
    return start <= k <= end if start <= end else (k >= start or k <= end)


def hue(px):
    r, g, b = px
    if max(px) > 245 and min(px) > 235:
        return "white"
    if r > 2 * g + 25 and r > 2 * b + 25:
        return "red"
    if r > 1.6 * b + 40 and g > 1.6 * b + 30 and g > 0.6 * r:
        return "gold"
    if max(px) - min(px) < 28:
        return "grey"
    return "other"


def around(img, x, y):
    # the 3 x 3 pixels at a bead's centre: shading and antialiasing vary at the rim
    return [hue(img.getpixel((int(round(x)) + dx, int(round(y)) + dy))) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]


def lone_beads(screen, members, others):
    """Beads of members with no bead of others within 9 px on screen: their
    pixels show their own colour class."""
    return [k for k in members
            if all((screen[k][0] - u) ** 2 + (screen[k][1] - v) ** 2 > 81 for u, v, _ in others)]


def check_clean(b, page):
    assert b.evaluate("window.__torvex.errors") == [], b.evaluate("window.__torvex.errors")
    assert b.errors() == [], b.errors()
    urls = b.requests()
    assert urls and all(u == "file://" + os.path.abspath(page) for u in urls), urls


def check_colours(b, img, expect, colour_name):
    """expect: per bead True when the table puts it in the coloured part.
    The page's colours follow it; lone beads show that colour, or grey, on screen."""
    T = "window.__torvex"
    n = len(expect)
    colours = b.evaluate("Array.from({length: %d}, (_, k) => %s.colourOf(k))" % (n, T))
    want = b.evaluate("%s.%s" % (T, colour_name))
    chain = b.evaluate(T + ".colours.chain")
    for k in range(n):
        assert colours[k] == (want if expect[k] else chain), (k, colours[k], expect[k])
    screen = b.evaluate("Array.from({length: %d}, (_, k) => %s.beadScreen(k))" % (n, T))
    rest = b.evaluate(T + ".otherScreen()")
    ins, outs = [k for k in range(n) if expect[k]], [k for k in range(n) if not expect[k]]
    inside = lone_beads(screen, ins, [screen[k] for k in outs] + rest)
    outside = lone_beads(screen, outs, [screen[k] for k in ins])
    assert len(inside) >= 2 and len(outside) >= 2, (len(inside), len(outside))
    hue_name = "red" if colour_name.endswith("BU") else "gold"
    for k in inside[:6]:
        assert around(img, *screen[k][:2]).count(hue_name) >= 3, (k, around(img, *screen[k][:2]))
    for k in outside[:6]:
        px = around(img, *screen[k][:2])
        assert hue_name not in px and px.count("grey") >= 3, (k, px)
    return screen


def trajectory_page(b, page, table):
    rows = rows_of(table)
    arc = {}
    for r in rows:
        if r["search"] == "BU" and r["start"]:
            arc[(int(r["frame"]), int(r["molecule"]))] = (int(r["start"]), int(r["end"]))
    b.open(page)
    check_clean(b, page)
    T = "window.__torvex"
    assert b.evaluate(T + ".conf()") == {"frame": 0, "molecule": 1, "n": 100}
    assert b.evaluate(T + ".state.drawn.length") == 3  # every ring of the frame
    img = b.screenshot()
    box = b.evaluate("(function(r){return [r.left, r.top, r.right, r.bottom]})"
                     "(document.getElementById('c3d').getBoundingClientRect())")
    inked = sum(1 for x in range(int(box[0]) + 2, int(box[2]) - 2, 3) for y in range(int(box[1]) + 2, int(box[3]) - 2, 3)
                if hue(img.getpixel((x, y))) != "white")
    assert inked > 200, inked

    def expect(frame, mol):
        s, e = arc[(frame, mol)]
        return [in_arc(k, s, e) for k in range(100)]

    check_colours(b, img, expect(0, 1), "arcColours.BU")
    # the slider, moved by the keyboard as a user would
    assert arc[(0, 1)] != arc[(1, 1)]
    b.evaluate("document.getElementById('frame').focus()")
    b.key("ArrowRight", "ArrowRight", 39)
    assert b.evaluate(T + ".state.frame") == 1
    assert b.evaluate(T + ".conf()")["frame"] == 1
    check_colours(b, b.screenshot(), expect(1, 1), "arcColours.BU")
    # another molecule: its own arc; the unknot has none
    b.evaluate("(function(s){s.value='2';s.dispatchEvent(new Event('change'))})(document.getElementById('mol'))")
    assert b.evaluate(T + ".conf()") == {"frame": 1, "molecule": 2, "n": 100}
    check_colours(b, b.screenshot(), expect(1, 2), "arcColours.BU")
    b.evaluate(T + ".setMolecule(3)")
    assert b.evaluate("new Set(Array.from({length: 100}, (_, k) => %s.colourOf(k))).size" % T) == 1
    # hover names the bead
    screen = b.evaluate("Array.from({length: 100}, (_, k) => %s.beadScreen(k))" % T)
    k = lone_beads(screen, range(100), b.evaluate(T + ".otherScreen()"))[0]
    b.call("Input.dispatchMouseEvent", type="mouseMoved", x=screen[k][0], y=screen[k][1])
    hover = b.evaluate(T + ".hover")
    assert hover["molecule"] == 3, hover
    assert "bead %d" % hover["bead"] in b.evaluate("document.getElementById('tip').textContent")
    check_clean(b, page)


def protein_page(b, page, table):
    row = rows_of(table)[0]
    core = (int(row["core_start"]), int(row["core_end"]))
    n = int(row["beads"])
    b.open(page)
    check_clean(b, page)
    T = "window.__torvex"
    assert b.evaluate("getComputedStyle(document.getElementById('fp')).display") == "block"
    b.evaluate(T + ".setMode('core')")
    colours = b.evaluate("Array.from({length: %d}, (_, k) => %s.colourOf(k))" % (n, T))
    part = b.evaluate(T + ".colours")
    for k in range(n):
        want = part["ntail"] if k < core[0] else part["ctail"] if k > core[1] else part["core"]
        assert colours[k] == want, (k, colours[k])
    # a click on the core's own cell highlights that subchain
    s, e = core[0] + 3, core[1] - 2
    b.evaluate(T + ".setMode('plain')")
    x, y = b.evaluate(T + ".cellScreen(%d, %d)" % (s, e))
    b.click(x, y)
    assert b.evaluate(T + ".state.highlight") == [s, e]
    check_colours(b, b.screenshot(), [s <= k <= e for k in range(n)], "colours.mark")
    assert ("subchain %d..%d" % (s, e)) in b.evaluate("document.getElementById('legend').textContent")
    # hover gives the residue name and number
    screen = b.evaluate("Array.from({length: %d}, (_, k) => %s.beadScreen(k))" % (n, T))
    k = min(range(n), key=lambda j: screen[j][2])  # the nearest bead: nothing in front of it
    b.call("Input.dispatchMouseEvent", type="mouseMoved", x=screen[k][0], y=screen[k][1])
    assert b.evaluate(T + ".hover.residue") == "%s %d" % (NAMES[k % len(NAMES)], k + 1)
    check_clean(b, page)


SLIP_TABLE = ("frame\ttimestep\tmolecule\tbeads\tknot\tcandidates\tprobability\thandedness\tsearch\tstart\tend\t"
              "length\tcore_start\tcore_end\tn_tail\tc_tail\tdepth\tslipknot\tloop_start\tloop_end\t"
              "slip_start\tslip_end\n"
              "0\t\t1\t40\tUN\tUN|11n_34\t0.75\tright\t\t\t\t\t\t\t\t\t\t3_1\t5\t25\t25\t33\n")


def slipknot_page(b, page):
    """Columns the locators may add: slipknot loops, probability, handedness."""
    b.open(page)
    check_clean(b, page)
    T = "window.__torvex"
    legend = b.evaluate("document.getElementById('legend').textContent")
    for text in ("candidates: UN, 11n_34", "probability: 0.75", "handedness: right", "slipknot 3_1: loop 5..25",
                 "slip loop 25..33"):
        assert text in legend, (text, legend)
    assert b.evaluate(T + ".state.mode") == "slip"  # no arcs: the first colouring it has
    colours = b.evaluate("Array.from({length: 40}, (_, k) => %s.colourOf(k))" % T)
    part = b.evaluate(T + ".colours")
    for k in range(40):
        want = part["loop"] if 5 <= k <= 25 else part["slip"] if 25 < k <= 33 else part["chain"]
        assert colours[k] == want, (k, colours[k])
    check_clean(b, page)


def write_protein(src, path):
    found = importlib.util.spec_from_file_location("protein_chains", os.path.join(src, "bench", "make_protein_chains.py"))
    mod = importlib.util.module_from_spec(found)
    found.loader.exec_module(mod)
    with open(path, "w") as f:
        for i, p in enumerate(mod.chain(110, 14, 16)):
            f.write("ATOM  %5d  CA  %s A%4d    %8.3f%8.3f%8.3f  1.00 20.00           C\n"
                    % (i + 1, NAMES[i % len(NAMES)], i + 1, p[0], p[1], p[2]))
        f.write("END\n")


def run(cmd, cwd):
    r = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    assert r.returncode == 0, (cmd, r.stdout, r.stderr)


def same_page_from_python(bindir, page, table, dump):
    sys.path.insert(0, os.path.join(os.path.dirname(bindir), "python"))
    try:
        import torvex
    except ImportError:
        print("python package not built: the Python page is not compared")
        return
    got = torvex.view(table, torvex.read(dump), title="rings").html
    with open(page, encoding="utf-8") as f:
        assert got == f.read(), "torvex.view and Torvex_view differ"


def main():
    src, bindir = sys.argv[1], sys.argv[2]
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    sys.dont_write_bytecode = True
    import view_browser
    need(view_browser.find_chromium(), "no /usr/bin/chromium")
    need(os.path.isfile("/usr/share/javascript/three/three.min.js"), "no three.js (libjs-three)")
    try:
        import PIL  # noqa: F401
    except ImportError:
        need(False, "no PIL")
    view = os.path.join(bindir, "Torvex_view")
    with tempfile.TemporaryDirectory() as d:
        dump = os.path.join(src, "examples", "lammps", "rings.lammpstrj")
        run([os.path.join(bindir, "Torvex_ring"), "-r", "1", "-q", "--outdir", d, "-o", "k.tsv", dump], d)
        run([view, "-o", "rings.html", "--title", "rings", "k.tsv", dump], d)
        write_protein(src, os.path.join(d, "p.pdb"))
        run([os.path.join(bindir, "Torvex_linear"), "-b", "-r", "2", "-q", "--map", "-o", "p.tsv", "p.pdb"], d)
        run([view, "-o", "p.html", "p.tsv", "p.pdb"], d)
        with open(os.path.join(d, "s.tsv"), "w") as f:
            f.write(SLIP_TABLE)
        with open(os.path.join(d, "s.dat"), "w") as f:
            f.write("40\n" + "".join("%d %.3f %.3f\n" % (k, (k % 3) * 0.5, (k % 5) * 0.3) for k in range(40)))
        run([view, "-o", "s.html", "--linear", "s.tsv", "s.dat"], d)
        with view_browser.Browser() as b:
            slipknot_page(b, os.path.join(d, "s.html"))
            trajectory_page(b, os.path.join(d, "rings.html"), os.path.join(d, "k.tsv"))
            protein_page(b, os.path.join(d, "p.html"), os.path.join(d, "p.tsv"))
        same_page_from_python(bindir, os.path.join(d, "rings.html"), os.path.join(d, "k.tsv"), dump)
    print("view pages: 3 passed, 0 failed")


if __name__ == "__main__":
    main()
