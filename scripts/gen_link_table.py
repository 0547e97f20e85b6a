#!/usr/bin/env python3
"""Writes data/links/two_component.tsv and src/core/KNT_linktable_data.cpp
(the two-component prime links to 11 crossings and their HOMFLY-PT).

Usage: scripts/gen_link_table.py [knot-tables-dir]

With a directory, data/links/two_component.tsv is first rewritten from it;
the C++ table is always written from that file. Source: the cumulative files
of the tables, links_11.csv (every oriented link to 11 crossings, diagram)
and links_homflypt_11.csv (HOMFLY-PT in v, z with v^-1 P(L+) - v P(L-) =
z P(L0), rewritten here in u = y/x = -v^2, w = z/x = -v z). Those two agree
with each other row by row (each row's polynomial is its own diagram's, as
KNT_homfly computes it; tests/test_KNT_linktable.cpp checks that on the
committed copy). The per-size files do not quite: in links_homflypt_N.csv
(N <= 10) twelve links (L4a_1, L6a_2, L6a_3, L7a_5, L7n_1, L8a_3, L8a_5,
L8a_6, L8a_9, L8a_10, L8a_12, L8a_13) carry the ++ polynomial on the +- row
and back; the two polynomials of every link are the same, which the script
checks. links_components_11.csv says 1 for every link and the
multivariable Alexander polynomials of links_multivariable_alexander_N.csv
are -1 for many small links; neither is used: a link's components are its
orientation signs (one per component, as in L2a_1+-), checked against the
components its diagram has.

Rows: the links of two components (names with two signs), by crossing
number, alternating before non-alternating, then table index; per row the
polynomials of the ++ and the +- orientation and the ++ diagram. Both outputs
are committed so neither the build nor the tests need Python.
"""
import csv
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from gen_homfly_table import parse_homfly, parse_terms, poly_text  # noqa: E402
from gen_knot_table import wrapped  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
TSV = ROOT / "data" / "links" / "two_component.tsv"
CPP = ROOT / "src" / "core" / "KNT_linktable_data.cpp"


def vz_to_uw(terms):
    """v^a z^b = (-1)^b w^b v^(a - b) and v^2 = -u."""
    out = {}
    for (a, b), c in terms.items():
        if (a - b) % 2:
            sys.exit("odd power of v against z in a polynomial")
        k = (a - b) // 2
        key = (k, b)
        out[key] = out.get(key, 0) + c * (-1) ** (b % 2) * (-1) ** (k % 2)
    return {k: v for k, v in out.items() if v}


def mirror(p):
    return {(-b - c, c): v for (b, c), v in p.items()}


def components(diagram):
    """Closed strands of a diagram in the tables' notation."""
    cross = {}
    for name, kind, ends in re.findall(r"(\w+)=([XV])\(([^)]*)\)", diagram):
        cross[name] = (kind, [re.match(r"([a-z]+)(\d)", t).groups() for t in ends.split()])
    seen, count = set(), 0
    for c, (_, ends) in cross.items():
        for p in range(len(ends)):
            if (c, p) in seen:
                continue
            count += 1
            at = (c, p)
            while at not in seen:
                seen.add(at)
                nb, pos = cross[at[0]][1][at[1]]
                pos = int(pos)
                seen.add((nb, pos))
                at = (nb, (pos + 2) % 4 if cross[nb][0] == "X" else 1 - pos)
    return count


def read_csv(path, column):
    with open(path, encoding="utf-8") as f:
        return {r["name"]: r[column] for r in csv.DictReader(f)}


def sort_key(name):
    m = re.fullmatch(r"L(\d+)([an])_(\d+)", name)
    return int(m.group(1)), m.group(2), int(m.group(3))


def read_tables(src):
    diagrams = read_csv(src / "links_11.csv", "native notation")
    polys = read_csv(src / "links_homflypt_11.csv", "homflypt")
    rows = {}
    for name, text in diagrams.items():
        base = name.rstrip("+-")
        signs = name[len(base) :]
        diagram = text.split("[")[0].strip()
        if components(diagram) != len(signs):
            sys.exit("%s: the diagram's components differ from its signs" % name)
        if len(signs) != 2:
            continue
        poly = vz_to_uw(parse_terms(polys[name], "vz"))
        rows.setdefault(base, {})[signs] = (poly, diagram)
    for base, r in rows.items():
        if set(r) != {"++", "+-"}:
            sys.exit("%s: not both orientations" % base)
    check_sized_files(src, rows)
    return [(b, rows[b]["++"][0], rows[b]["+-"][0], rows[b]["++"][1]) for b in sorted(rows, key=sort_key)]


def check_sized_files(src, rows):
    """The per-size files give every link the same two polynomials."""
    for n in (2, 4, 5, 6, 7, 8, 9, 10):
        polys = read_csv(src / ("links_homflypt_%d.csv" % n), "homflypt")
        comps = read_csv(src / ("links_components_%d.csv" % n), "components")
        for name, text in polys.items():
            base = name.rstrip("+-")
            if int(comps[base]) != len(name) - len(base):
                sys.exit("%s: components differ" % name)
            if base not in rows:
                continue
            ours = sorted(poly_text(p) for p, _ in rows[base].values())
            theirs = sorted(poly_text(parse_homfly(polys[base + s])) for s in ("++", "+-"))
            if ours != theirs:
                sys.exit("%s: the polynomials of links_homflypt_%d.csv differ" % (base, n))


def write_tsv(rows):
    out = ["name\thomfly_pp\thomfly_pm\tdiagram_pp"]
    for name, pp, pm, diagram in rows:
        out.append("%s\t%s\t%s\t%s" % (name, poly_text(pp), poly_text(pm), diagram))
    TSV.write_text("\n".join(out) + "\n", encoding="utf-8")


def read_tsv():
    def terms(text):
        out = {}
        for t in text.split(";"):
            b, c, v = (int(a) for a in t.split(":"))
            out[(b, c)] = v
        return out

    rows = []
    with open(TSV, encoding="utf-8") as f:
        next(f)
        for line in f:
            name, pp, pm, diagram = line.rstrip("\n").split("\t")
            rows.append((name, terms(pp), terms(pm), diagram))
    return rows


def write_cpp(rows):
    out = [
        "/* Generated by scripts/gen_link_table.py from data/links/two_component.tsv; do",
        " * not edit. The two-component prime links to 11 crossings: names, and per link",
        " * the HOMFLY-PT terms (u exponent, w exponent, coefficient) of its ++ and +-",
        " * orientations (polynomials 2 r and 2 r + 1). */",
        '#include "KNT_linktable.h"',
        "",
        "const char *const KNTLT_row_name[KNTLT_ROWS] = {",
    ]
    out += wrapped('"%s",' % r[0] for r in rows)
    out += ["};", "", "const int KNTLT_term_start[2 * KNTLT_ROWS + 1] = {"]
    starts, flat = [], []
    for _, pp, pm, _ in rows:
        for p in (pp, pm):
            starts.append(len(flat))
            flat += [(b, c, v) for (b, c), v in sorted(p.items())]
    starts.append(len(flat))
    out += wrapped("%d," % s for s in starts)
    out += ["};", "", "const signed char KNTLT_terms[][3] = {"]
    if any(abs(x) > 127 for t in flat for x in t):
        sys.exit("a term does not fit a signed char")
    out += wrapped("{%d, %d, %d}," % t for t in flat)
    out.append("};")
    if len(rows) != 914:
        sys.exit("expected 914 links, found %d" % len(rows))
    CPP.write_text("\n".join(out) + "\n", encoding="utf-8")


def main():
    if len(sys.argv) > 1:
        write_tsv(read_tables(Path(sys.argv[1])))
    write_cpp(read_tsv())


if __name__ == "__main__":
    main()
