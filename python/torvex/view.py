"""torvex.view: the knot view page (one self-contained HTML file, three.js inlined) of a table and its chains.

The page is the one Torvex_view writes, from the same template (view_page.html
beside this file) and the same data encoding, so the two give the same bytes
for the same table, coordinates and title:

    df = torvex.analyze(universe, beads=100)
    page = torvex.view(df, torvex.read("dump.lammpstrj", beads=100))
    page                      # shown in Jupyter (an iframe holding the page)
    page.save("knots.html")   # opens from disk, no network

Data encoding (the page decodes it): coordinates quantised to a power-of-two
step of at most 1/128 of the first chain's median bond, stored as zigzag
varints of differences (along the chain, or to the same molecule's previous
frame when that is smaller), deflated and base64'd; the table rows as their
text fields; each knot map as its grid of ends and one byte per cell.
"""
import base64
import html
import json
import math
import os
import zlib

import numpy as np

THREE_DIR = "/usr/share/javascript/three"
THREE_FILES = ("three.min.js", os.path.join("examples", "js", "controls", "OrbitControls.js"))
TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "view_page.html")
MAP_COLUMNS = ("configuration", "start", "end", "knot")


class View:
    """A knot view page: .html is the whole page; save(path) writes it;
    Jupyter shows it in an iframe (_repr_html_)."""

    def __init__(self, page):
        self.html = page

    def save(self, path):
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(self.html)
        return path

    def _repr_html_(self):
        return ('<iframe srcdoc="%s" style="width:100%%;height:760px;border:0" sandbox="allow-scripts">'
                '</iframe>' % html.escape(self.html, quote=True))


def _js_string(s):
    # As the C++ writer escapes: safe inside a <script> element.
    out = ['"']
    for ch in s:
        o = ord(ch)
        if ch == '"' or ch == "\\":
            out.append("\\" + ch)
        elif o < 0x20 or ch in "<>&" or o in (0x2028, 0x2029):
            out.append("\\u%04x" % o)
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def _json(v):
    if v is None:
        return "null"
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, (int, np.integer)):
        return str(int(v))
    if isinstance(v, str):
        return _js_string(v)
    if isinstance(v, dict):
        return "{" + ",".join(_js_string(k) + ":" + _json(x) for k, x in v.items()) + "}"
    return "[" + ",".join(_json(x) for x in v) + "]"


def _varints(values):
    """Zigzag LEB128 bytes of an int64 array."""
    v = np.asarray(values, dtype=np.int64)
    z = np.where(v >= 0, v.astype(np.uint64) << np.uint64(1), ((-v).astype(np.uint64) << np.uint64(1)) - np.uint64(1))
    nbytes = np.ones(z.shape, dtype=np.int64)
    for k in range(1, 10):
        nbytes += z >= (np.uint64(1) << np.uint64(7 * k))
    offsets = np.cumsum(nbytes) - nbytes
    out = np.zeros(int(nbytes.sum()), dtype=np.uint8)
    for k in range(int(nbytes.max()) if z.size else 0):
        sel = nbytes > k
        byte = (z[sel] >> np.uint64(7 * k)) & np.uint64(127)
        byte |= np.where(nbytes[sel] > k + 1, np.uint64(128), np.uint64(0))
        out[offsets[sel] + k] = byte.astype(np.uint8)
    return out.tobytes()


def _b64_deflate(data):
    return base64.b64encode(zlib.compress(bytes(data), 9)).decode("ascii") if data else ""


def _step_log2(chains):
    """The quantisation step's exponent: at most 1/128 of the first chain's
    median bond, coarse enough that every coordinate stays below 2^40 steps."""
    maxabs = max((float(np.abs(x).max()) for x in chains if x.size), default=0.0)
    e_max = math.frexp(maxabs)[1] if maxabs > 0 else 0
    x = chains[0] if chains else np.zeros((0, 3))
    med = 0.0
    if len(x) > 1:
        d = x[1:] - x[:-1]
        b = np.sort(np.sqrt(d[:, 0] * d[:, 0] + d[:, 1] * d[:, 1] + d[:, 2] * d[:, 2]))
        med = float(b[len(b) // 2])
    if med > 0:
        return max(math.frexp(med)[1] - 8, e_max - 40)
    return e_max - 15 if maxabs > 0 else 0


def encode_coords(confs):
    """confs: (frame, timestep or None, molecule, (N, 3) array, label index)
    in reading order. Returns (step_log2, records, count, base64 data)."""
    chains = [np.asarray(c[3], dtype=np.float64).reshape(-1, 3) for c in confs]
    for x in chains:
        if not np.isfinite(x).all():
            raise ValueError("coordinates must be finite")
    e = _step_log2(chains)
    records, parts, last, count = [], [], {}, 0
    for i, (c, x) in enumerate(zip(confs, chains)):
        q = np.rint(np.ldexp(x, -e)).astype(np.int64).reshape(-1)
        along = q.copy()
        along[3:] = q[3:] - q[:-3]
        mode, prev, vals = 0, -1, along
        p = last.get(c[2])
        if p is not None and p[1].size == q.size:
            back = q - p[1]
            if int(np.abs(back).sum()) < int(np.abs(along).sum()):
                mode, prev, vals = 1, p[0], back
        last[c[2]] = (i, q)
        parts.append(_varints(vals))
        count += q.size
        ts = None if c[1] is None else int(c[1])
        records.append([int(c[0]), ts, int(c[2]), len(x), mode, prev, int(c[4])])
    return e, records, count, _b64_deflate(b"".join(parts))


def encode_maps(rows, nconf):
    """rows: (configuration, start, end, knot) in file order. Returns (maps, base64 cells)."""
    per, last = {}, None
    for conf, s, e, k in rows:
        conf = int(conf)
        if conf != last and conf in per:
            raise ValueError("the rows of configuration %d are not together" % conf)
        last = conf
        per.setdefault(conf, []).append((int(s), int(e), str(k)))
    maps, blob = [], bytearray()
    for conf in sorted(per):
        if conf < 0 or conf >= nconf:
            raise ValueError("map configuration %d is not among the %d configurations read" % (conf, nconf))
        cells = per[conf]
        ends = sorted(set(s for s, _, _ in cells) | set(e for _, e, _ in cells))
        if len(ends) ** 2 > 4 * len(cells) + 1024:  # as Torvex_view: a grid, not a scatter of cells
            raise ValueError("map configuration %d: %d cells over %d subchain ends do not make a knot "
                             "map's grid" % (conf, len(cells), len(ends)))
        at = {v: i for i, v in enumerate(ends)}
        knots, code = [], {}
        grid = bytearray(len(ends) * len(ends))
        for s, e, k in cells:
            if k not in code:
                code[k] = len(knots)
                knots.append(k)
            grid[at[s] * len(ends) + at[e]] = min(255, code[k] + 1)
        maps.append({"conf": conf, "ends": ends, "knots": knots, "offset": len(blob)})
        blob += grid
    return maps, _b64_deflate(blob)


def _field(v):
    # Table cells as the table file has them: integers without ".0", NaN empty.
    if v is None:
        return ""
    if isinstance(v, (float, np.floating)):
        if math.isnan(v):
            return ""
        if float(v).is_integer():
            return str(int(v))
        return repr(float(v))
    if isinstance(v, (np.integer,)):
        return str(int(v))
    return str(v)


def _table(table):
    if isinstance(table, (str, os.PathLike)):
        with open(table, "rb") as f:
            lines = [ln.rstrip(b"\r").decode("utf-8") for ln in f.read().split(b"\n")]
        lines = [ln for ln in lines if ln]
        if not lines:
            raise ValueError("%s: empty table" % os.fspath(table))
        return lines[0].split("\t"), [ln.split("\t") for ln in lines[1:]]
    columns = [str(c) for c in table.columns]
    return columns, [[_field(v) for v in row] for row in table.itertuples(index=False, name=None)]


def _map_rows(map):
    if map is None:
        return []
    if isinstance(map, (str, os.PathLike)):
        cols, rows = _table(map)
    else:
        cols, rows = _table(map)
    missing = [c for c in MAP_COLUMNS if c not in cols]
    if missing:
        raise ValueError("knot map lacks the column(s) %s" % ", ".join(missing))
    at = [cols.index(c) for c in MAP_COLUMNS]
    return [tuple(r[i] for i in at) for r in rows]


def _universe_chains(atoms, ring, by, beads, start, stop, step, unwrap):
    # the chains and frames as analyze numbers them
    from .trajectory import _chains_of, _unwrapped
    ag = atoms.atoms
    chains = _chains_of(ag, by, beads)
    for ts in ag.universe.trajectory[slice(start, stop, step)]:
        box = ts.dimensions if unwrap else None
        st = ts.data.get("step") if hasattr(ts, "data") else None
        for m, g in enumerate(chains, start=1):
            x = _unwrapped(np.asarray(g.positions, dtype=np.float64), box, ring)
            yield int(ts.frame), None if st is None else int(st), m, x


def _configurations(coords, ring, mda):
    """(frame, timestep, molecule, xyz, chain, residues, names) of every chain."""
    from .structure import ProteinChain
    if isinstance(coords, (str, os.PathLike)):
        from .io import read
        coords = read(coords, ring=ring, beads=mda["beads"])
    elif hasattr(coords, "atoms") and hasattr(coords.atoms, "universe"):
        coords = list(_universe_chains(coords, ring, **mda))
    if isinstance(coords, np.ndarray):
        coords = [coords]
    out = []
    for i, c in enumerate(coords):
        if isinstance(c, ProteinChain):
            out.append((0, None, i + 1, c.xyz, c.name, tuple(c.residues), tuple(getattr(c, "names", ()) or ())))
        elif hasattr(c, "xyz") and hasattr(c, "frame"):
            out.append((c.frame, c.timestep, c.molecule, c.xyz, None, None, None))
        elif isinstance(c, tuple) and len(c) in (3, 4):
            out.append((c[0], c[1], c[2], c[3], None, None, None) if len(c) == 4 else
                       (c[0], None, c[1], c[2], None, None, None))
        else:
            out.append((i, None, 1, c, None, None, None))
    return out


def page_data(title, ring, columns, rows, confs, labels, map_rows):
    """The page's JSON text. confs as encode_coords takes them; labels: list
    of (chain, residues, names) that the label indices point to."""
    e, records, count, coords = encode_coords(confs)
    maps, cells = encode_maps(map_rows, len(confs))
    data = {"version": 1, "title": title, "ring": bool(ring), "step_log2": e, "count": count,
            "confs": records,
            "labels": [{"chain": c, "res": list(r), "names": list(n)} for c, r, n in labels],
            "coords": coords, "columns": columns, "rows": rows, "maps": maps, "map_cells": cells}
    return _json(data)


def three_source(three=None):
    d = three or THREE_DIR
    parts = []
    for name in THREE_FILES:
        p = os.path.join(d, name)
        if not os.path.isfile(p):
            raise ValueError("three.js not found: %s (install Debian's libjs-three, or give three=DIR)" % p)
        with open(p, encoding="utf-8") as f:
            parts.append(f.read())
    # as the C++ writer: nothing in the library may close its script element
    return "\n".join(parts).replace("</script", "<\\/script")


def fill_template(template, three_js, data_json):
    a, rest = template.split("/*TORVEX_THREE*/", 1)
    b, c = rest.split("/*TORVEX_DATA*/", 1)
    return a + three_js + b + data_json + c


def view(table, coords, map=None, ring=None, title="torvex", three=None, by="fragment", beads=None,
         start=None, stop=None, step=None, unwrap=True):
    """The knot view page of a table (a DataFrame of analyze or of the -o
    table, or the table's path) and the chains it came from: the MDAnalysis
    Universe or AtomGroup given to analyze, with the same by, beads, start,
    stop, step and unwrap; configurations of torvex.read (in reading order,
    as the run read them); ProteinChain objects of read_structure; (N, 3)
    arrays; (frame, molecule, xyz) tuples; or an input path (read with
    torvex.read, beads as -n). map: the --map run's knot map (DataFrame or
    path), whose configuration numbers count the chains given. ring: rings
    or open chains (default: open for protein chains, rings otherwise).
    three: the folder of three.js (default Debian's libjs-three). Returns a
    View."""
    columns, rows = _table(table)
    mda = {"by": by, "beads": beads, "start": start, "stop": stop, "step": step, "unwrap": unwrap}
    raw = _configurations(coords, True if ring is None else ring, mda)
    if ring is None:
        ring = not any(r[4] is not None for r in raw)
    labels, index, confs = [], {}, []
    for f, ts, mol, xyz, chain, res, names in raw:
        li = -1
        if res is not None:
            key = (chain or "", tuple(res), tuple(names or ()))
            if key not in index:
                index[key] = len(labels)
                labels.append(key)
            li = index[key]
        confs.append((f, ts, mol, xyz, li))
    data = page_data(title, ring, columns, rows, confs, labels, _map_rows(map))
    with open(TEMPLATE, encoding="utf-8") as f:
        template = f.read()
    return View(fill_template(template, three_source(three), data))
