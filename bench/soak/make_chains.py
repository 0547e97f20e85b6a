#!/usr/bin/python3
"""Chains of known knot type for the seed-invariance soak, with their expected names.

Writes rings.dat / rings.tsv (closed chains for Torvex_identify and Torvex_ring)
and linear.dat / linear.tsv (open chains for Torvex_linear) into OUTDIR. Each
.tsv row: index, family, label, expected Adet_1 Adet_2 and name ("-" when the
type is not known beforehand: random walks). The expected name is the first
table row with the type's determinants (a connected sum multiplies them).

Families: every prime knot to 10 crossings as a closed braid; connected sums of
two or three of them on up to 12 strands; braids under thermal noise and an
affine stretch (MD-like loose knots); braids drawn on the cubic lattice; braids
with a long straight needle loop; compact random walks (type not known); open
chains with straight tails (linear).

usage: make_chains.py OUTDIR [--short] [--seed S]
"""
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def read_braids():
    words = {}
    for line in open(os.path.join(HERE, "braid_words.tsv")):
        if line.startswith("#"):
            continue
        f = line.rstrip("\n").split("\t")
        if len(f) < 3 or not f[2]:
            continue
        w = [(ord(c.lower()) - ord("a") + 1) * (1 if c.isupper() else -1) for c in f[2]]
        words.setdefault(f[0], (int(f[1]), w))
    return words


def read_table():
    rows = []
    for line in open(os.path.join(ROOT, "data", "knot_table.tsv")):
        f = line.rstrip("\n").split("\t")
        if f[0] == "row":
            continue
        rows.append((f[1], int(f[2]), int(f[3])))
    return rows


def first_name(table, a, b):
    for name, x, y in table:
        if (x, y) == (a, b):
            return name
    return "??"


def connected_sum(parts, braids):
    """Braid of K1 # K2 # ...: each word shifted past the strands of the ones before."""
    n, word = 1, []
    for name in parts:
        m, w = braids[name]
        word += [(abs(g) + n - 1) * (1 if g > 0 else -1) for g in w]
        n += m - 1
    return n, word


def is_knot(n, w):
    perm = list(range(n))
    for g in w:
        i = abs(g)
        perm[i - 1], perm[i] = perm[i], perm[i - 1]
    p, k = perm[0], 1
    while p != 0:
        p, k = perm[p], k + 1
    return k == n


def braid_curve(n, w, per_slot, rnd, jitter=0.02):
    """Closure of w wound round the z-axis (strand p at radius 2 + p)."""
    L, pts, pos = len(w), [], 0
    while True:
        for k, g in enumerate(w):
            i = abs(g)
            to, over = pos, 0.0
            if pos in (i - 1, i):
                to = i if pos == i - 1 else i - 1
                over = 1.0 if (to > pos) == (g > 0) else -1.0
            for q in range(per_slot):
                s = q / per_slot
                f = 0.5 * (1 - math.cos(math.pi * s))
                r = 2.0 + pos + (to - pos) * f
                th = 2 * math.pi * (k + s) / L
                p = [r * math.cos(th), r * math.sin(th), over * 0.5 * math.sin(math.pi * s)]
                pts.append([v + jitter * (2 * rnd.random() - 1) for v in p])
            pos = to
        if pos == 0:
            return pts


def mean_bond(pts, closed=True):
    m = len(pts) if closed else len(pts) - 1
    return sum(math.dist(pts[i], pts[(i + 1) % len(pts)]) for i in range(m)) / m


def place(pts, rnd, closed=True):
    """Unit mean bond, then a box-like offset: coordinates of order 10^2 - 10^3."""
    s = 1.0 / mean_bond(pts, closed)
    off = [rnd.uniform(-1000, 1000) for _ in range(3)]
    return [[p[d] * s + off[d] for d in range(3)] for p in pts]


def per_slot_for(n, w, rnd, lo=100, hi=3000):
    turn = n * len(w)
    target = rnd.uniform(lo, hi)
    return max(2, min(int(target / turn), hi // turn))


def md_like(pts, rnd):
    """Affine stretch, then thermal noise of a tenth of a bond."""
    a = [[rnd.uniform(0.8, 1.25) if i == j else rnd.uniform(-0.15, 0.15) for j in range(3)]
         for i in range(3)]
    q = [[sum(a[i][j] * p[j] for j in range(3)) for i in range(3)] for p in pts]
    sigma = 0.1 * mean_bond(q)
    return [[v + rnd.gauss(0, sigma) for v in p] for p in q]


def lattice(pts):
    """The curve (strands 6 units apart) walked on the cubic lattice axis by axis."""
    fine = []
    for i in range(len(pts)):
        a, b = pts[i], pts[(i + 1) % len(pts)]
        k = max(1, int(math.dist(a, b) / 0.3) + 1)
        fine += [[a[d] + (b[d] - a[d]) * t / k for d in range(3)] for t in range(k)]
    sites = []
    for p in fine:
        c = [round(6 * v) for v in p]
        while sites and c != sites[-1]:
            last = list(sites[-1])
            for d in range(3):
                if last[d] != c[d]:
                    last[d] += 1 if c[d] > last[d] else -1
                    break
            if len(sites) >= 2 and last == sites[-2]:
                sites.pop()  # a step straight back
            else:
                sites.append(last)
        if not sites:
            sites.append(c)
    while len(sites) > 1 and sites[-1] == sites[0]:
        sites.pop()
    if len(set(map(tuple, sites))) != len(sites):
        return None  # the walk revisits a site: no clean lattice knot
    return [[float(v) for v in s] for s in sites]


def needle(pts, rnd):
    """A straight loop out of the outermost strand: out, one step aside, back."""
    k = max(range(len(pts)), key=lambda i: pts[i][0] ** 2 + pts[i][1] ** 2)
    x, y, z = pts[k]
    r = math.hypot(x, y)
    ux, uy = x / r, y / r
    length = rnd.uniform(5, 40)
    gap = rnd.choice([0.05, 0.1, 0.2])
    nb = int(length / 0.5)
    out = [[x + ux * 0.5 * t, y + uy * 0.5 * t, z] for t in range(1, nb + 1)]
    back = [[p[0] - uy * gap, p[1] + ux * gap, p[2] + rnd.uniform(-1e-3, 1e-3)]
            for p in reversed(out)]
    return pts[:k + 1] + out + back + pts[k + 1:]


def tails(pts, rnd):
    """Open chain: cut at the outermost bead, two straight tails outwards."""
    k = max(range(len(pts)), key=lambda i: pts[i][0] ** 2 + pts[i][1] ** 2)
    ring = pts[k + 1:] + pts[:k + 1]  # starts after bead k, ends at bead k
    length = rnd.uniform(0.2, 0.6) * len(pts) * mean_bond(pts)
    step = mean_bond(pts)
    nb = max(3, int(length / step))

    def tail(p):
        r = math.hypot(p[0], p[1])
        return [[p[0] * (1 + step * t / r), p[1] * (1 + step * t / r), p[2]] for t in range(1, nb + 1)]

    return list(reversed(tail(ring[0]))) + ring + tail(ring[-1])


def random_walk(n, rnd):
    """Compact closed walk: a Gaussian bridge in a sphere-like cloud."""
    steps = [[rnd.gauss(0, 1) for _ in range(3)] for _ in range(n)]
    mean = [sum(s[d] for s in steps) / n for d in range(3)]
    at, pts = [0.0, 0.0, 0.0], []
    for s in steps:
        pts.append(list(at))
        at = [at[d] + s[d] - mean[d] for d in range(3)]
    return pts


def write(path, chains, closed):
    with open(path + ".dat", "w") as f:
        for c in chains:
            pts = c["pts"] + (c["pts"][:1] if closed else [])
            f.write("%d\n" % len(pts))
            for p in pts:
                f.write("%.6f %.6f %.6f\n" % tuple(p))
    with open(path + ".tsv", "w") as f:
        f.write("index\tfamily\tlabel\tadet1\tadet2\tname\n")
        for i, c in enumerate(chains):
            f.write("%d\t%s\t%s\t%s\t%s\t%s\n" % (i, c["family"], c["label"], *c["want"]))


def main():
    out = sys.argv[1]
    short = "--short" in sys.argv
    seed = int(sys.argv[sys.argv.index("--seed") + 1]) if "--seed" in sys.argv else 24
    rnd = random.Random(seed)
    braids, table = read_braids(), read_table()
    dets = {name: (a, b) for name, a, b in table}
    primes = [k for k in braids if k != "0_1"]

    def want(parts):
        a = b = 1
        for p in parts:
            a, b = a * dets[p][0], b * dets[p][1]
        return (a, b, first_name(table, a, b))

    def braid_chain(parts, family, **kw):
        n, w = connected_sum(parts, braids)
        pts = braid_curve(n, w, per_slot_for(n, w, rnd, **kw), rnd)
        return pts, {"family": family, "label": "#".join(parts), "want": want(parts)}

    rings, linear = [], []
    chosen = primes[::10] if short else primes
    for k in chosen:
        pts, c = braid_chain([k], "prime")
        rings.append(dict(c, pts=place(pts, rnd)))
    # Sums: the two of the issue, the granny knot, then random pairs and triples.
    sums = [["7_6", "7_6"], ["6_2", "7_1"], ["3_1", "3_1"]]
    n_sums = 12 if short else 160
    while len(sums) < n_sums:
        parts = rnd.sample(primes, rnd.choice([2, 2, 3]))
        if connected_sum(parts, braids)[0] <= 12:
            sums.append(parts)
    for parts in sums:
        pts, c = braid_chain(parts, "sum")
        rings.append(dict(c, pts=place(pts, rnd)))
    n_md = 8 if short else 80
    for _ in range(n_md):
        parts = rnd.sample(primes, rnd.choice([1, 1, 2]))
        pts, c = braid_chain(parts, "md")
        rings.append(dict(c, pts=place(md_like(pts, rnd), rnd)))
    n_lat = 5 if short else 40
    made = 0
    while made < n_lat:
        parts = rnd.sample(primes[:40], rnd.choice([1, 1, 2]))
        n, w = connected_sum(parts, braids)
        lat = lattice(braid_curve(n, w, 4, rnd, jitter=0.0))
        if lat is None or not 100 <= len(lat) <= 3000:
            continue
        off = [float(rnd.randint(-500, 500)) for _ in range(3)]
        pts = [[p[d] + off[d] for d in range(3)] for p in lat]
        rings.append({"family": "lattice", "label": "#".join(parts), "want": want(parts), "pts": pts})
        made += 1
    n_needle = 6 if short else 60
    for _ in range(n_needle):
        parts = rnd.sample(primes, rnd.choice([1, 1, 2]))
        pts, c = braid_chain(parts, "needle", hi=2500)
        rings.append(dict(c, pts=place(needle(pts, rnd), rnd)))
    n_walk = 6 if short else 60
    for i in range(n_walk):
        pts = random_walk(rnd.randint(100, 1500), rnd)
        off = [rnd.uniform(-1000, 1000) for _ in range(3)]
        pts = [[p[d] + off[d] for d in range(3)] for p in pts]
        rings.append({"family": "walk", "label": "walk%d" % i, "want": ("-", "-", "-"), "pts": pts})
    n_lin = 10 if short else 80
    for _ in range(n_lin):
        parts = rnd.sample(primes, rnd.choice([1, 1, 2]))
        pts, c = braid_chain(parts, "tails", hi=1800)
        linear.append(dict(c, pts=place(tails(pts, rnd), rnd, closed=False)))
    write(os.path.join(out, "rings"), rings, True)
    write(os.path.join(out, "linear"), linear, False)


if __name__ == "__main__":
    main()
