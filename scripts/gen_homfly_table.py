#!/usr/bin/env python3
"""Writes data/knot_homfly.tsv and src/core/KNT_homfly_table.cpp (HOMFLY-PT of the prime knots).

Usage: scripts/gen_homfly_table.py [knot-tables-dir]

With a directory, data/knot_homfly.tsv and data/link_homfly.tsv (the oriented
links to 8 crossings, for the tests) are first rewritten from it; the C++
table is always written from data/knot_homfly.tsv. The directory holds the knots_N.csv (diagram, symmetry) and
knots_homflypt_N.csv (polynomial) files of the tables (N = 0, 3 .. 11). The
polynomial, a homogeneous rational expression in x, y, z of degree 0 for
x P(L+) + y P(L-) + z P(L0) = 0, is rewritten in u = y/x and w = z/x: the
term x^a y^b z^c (a + b + c = 0) becomes u^b w^c. Rows follow
data/knot_table.tsv (the unknot, then the 801 primes); names must agree.
Both outputs are committed so neither the build nor the tests need Python.
"""
import csv
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from gen_knot_table import wrapped  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
KNOTS = 802
TABLE_ROWS = 893
SIZES = [0, 3, 4, 5, 6, 7, 8, 9, 10, 11]
SYMMETRY = {
    "reversible": "r",
    "chiral": "c",
    "fully amphicheiral": "f",
    "negative amphicheiral": "n",
    "positive amphicheiral": "p",
}


def parse_factor(text, variables="xyz"):
    """'x**2', 'z**(-2)', 'y' or an integer: (coefficient, exponents of the variables)."""
    text = text.strip()
    if re.fullmatch(r"\d+", text):
        return int(text), [0] * len(variables)
    m = re.fullmatch(r"([a-z])(?:\*\*(\d+|\(-\d+\)))?", text)
    if not m or m.group(1) not in variables:
        sys.exit("unreadable factor %r" % text)
    e = [0] * len(variables)
    e[variables.index(m.group(1))] = int((m.group(2) or "1").strip("()"))
    return 1, e


def parse_product(text, variables="xyz"):
    """'2*y*z**2' or '(x**2*y)': coefficient and exponents."""
    text = text.strip()
    if text.startswith("(") and text.endswith(")"):
        text = text[1:-1]
    coef, e = 1, [0] * len(variables)
    for part in re.split(r"\*(?!\*)", text.replace("**", "^")):
        c, f = parse_factor(part.replace("^", "**"), variables)
        coef *= c
        e = [a + b for a, b in zip(e, f)]
    return coef, e


def parse_terms(text, variables):
    """Terms {exponents: coefficient} of a sum of monomial fractions such as
    '-2*y/x + z**2/x**2' or 'v**4/z**2 - 3/(v*z) + z**(-2)'."""
    text = text.replace(" ", "")
    if not text.startswith("-"):
        text = "+" + text
    terms = {}
    for sign, body in re.findall(r"([+-])((?:\(-|[^+-])+)", text):
        num, _, den = body.partition("/")
        c, e = parse_product(num, variables)
        if den:
            dc, de = parse_product(den, variables)
            if dc != 1:
                sys.exit("non-monomial denominator in %r" % text)
            e = [a - b for a, b in zip(e, de)]
        key = tuple(e)
        terms[key] = terms.get(key, 0) + (c if sign == "+" else -c)
    return {k: v for k, v in terms.items() if v}


def parse_homfly(text):
    """Terms {(b, c): coefficient} of the homogeneous expression in x, y, z."""
    terms = {}
    for e, v in parse_terms(text, "xyz").items():
        if sum(e) != 0:
            sys.exit("term of %r is not of degree 0" % text)
        terms[(e[1], e[2])] = v
    return terms


def read_tables(src):
    rows = []
    for n in SIZES:
        with open(src / ("knots_%d.csv" % n), encoding="utf-8") as f:
            diagrams = list(csv.DictReader(f))
        with open(src / ("knots_homflypt_%d.csv" % n), encoding="utf-8") as f:
            polys = {r["name"]: r["homflypt"] for r in csv.DictReader(f)}
        for r in diagrams:
            name = r["name"]
            pd = r["native notation"].split("[")[0].strip()
            rows.append((name, SYMMETRY[r["symmetry"]], parse_homfly(polys[name]), pd))
    return rows


LINK_SIZES = [2, 4, 5, 6, 7, 8]


def read_links(src):
    """Oriented links to 8 crossings: name, polynomial terms, diagram."""
    rows = []
    for n in LINK_SIZES:
        with open(src / ("links_%d.csv" % n), encoding="utf-8") as f:
            diagrams = list(csv.DictReader(f))
        with open(src / ("links_homflypt_%d.csv" % n), encoding="utf-8") as f:
            polys = {r["name"]: r["homflypt"] for r in csv.DictReader(f)}
        for r in diagrams:
            pd = r["native notation"].split("[")[0].strip()
            rows.append((r["name"], parse_homfly(polys[r["name"]]), pd))
    return rows


def table_names():
    with open(ROOT / "data" / "knot_table.tsv", encoding="utf-8") as f:
        next(f)
        return [line.split("\t")[1] for line in f]


def poly_text(terms):
    return ";".join("%d:%d:%d" % (b, c, v) for (b, c), v in sorted(terms.items()))


def write_tsv(rows, path):
    out = ["row\tname\tsymmetry\thomfly\tdiagram"]
    for i, (name, sym, terms, pd) in enumerate(rows):
        out.append("%d\t%s\t%s\t%s\t%s" % (i, name, sym, poly_text(terms), pd))
    Path(path).write_text("\n".join(out) + "\n", encoding="utf-8")


def table_sums(names):
    """Factor rows of the table's connected sums (rows after the primes)."""
    index = {n: i for i, n in enumerate(names)}
    sums = []
    for name in names[KNOTS:]:
        a, b = re.split(r"[#X]", name)
        sums.append((index[a], index[b]))
    return sums


def write_cpp(rows, path):
    names = table_names()
    sums = table_sums(names)
    if len(names) != TABLE_ROWS or len(rows) != KNOTS:
        sys.exit("unexpected table sizes")
    out = [
        "/* Generated by scripts/gen_homfly_table.py from the knot tables; do not edit.",
        " * Names of the known-knot table's rows, factor rows of its sums; per prime",
        " * row (and the unknot) the symmetry letter and the HOMFLY-PT terms (u",
        " * exponent, w exponent, coefficient) of the row's diagram. */",
        '#include "KNT_homfly.h"',
        "",
        "const char KNTHF_symmetry[KNTHF_PRIME_ROWS + 1] =",
    ]
    syms = "".join(r[1] for r in rows)
    for k in range(0, len(syms), 80):
        out.append('    "%s"' % syms[k : k + 80])
    out[-1] += ";"
    out.append("")
    out.append("const int KNTHF_sum_factors[KNTHF_TABLE_ROWS - KNTHF_PRIME_ROWS][2] = {")
    out += wrapped("{%d, %d}," % ab for ab in sums)
    out.append("};")
    out.append("")
    out.append("const int KNTHF_term_start[KNTHF_PRIME_ROWS + 1] = {")
    starts, flat, pos = [], [], 0
    for _, _, terms, _ in rows:
        starts.append(pos)
        for (b, c), v in sorted(terms.items()):
            flat.append((b, c, v))
        pos += len(terms)
    starts.append(pos)
    out += wrapped("%d," % s for s in starts)
    out.append("};")
    out.append("")
    out.append("const int KNTHF_terms[][3] = {")
    out += wrapped("{%d, %d, %d}," % t for t in flat)
    out.append("};")
    Path(path).write_text("\n".join(out) + "\n", encoding="utf-8")


def read_tsv(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        next(f)
        for line in f:
            _, name, sym, poly, pd = line.rstrip("\n").split("\t")
            terms = {}
            for t in poly.split(";"):
                b, c, v = (int(a) for a in t.split(":"))
                terms[(b, c)] = v
            rows.append((name, sym, terms, pd))
    return rows


def main():
    tsv = ROOT / "data" / "knot_homfly.tsv"
    if len(sys.argv) > 1:
        rows = read_tables(Path(sys.argv[1]))
        names = table_names()
        if [r[0] for r in rows] != ["0_1"] + names[1 : len(rows)]:
            sys.exit("knot names differ from data/knot_table.tsv")
        write_tsv(rows, tsv)
        out = ["name\thomfly\tdiagram"]
        for name, terms, pd in read_links(Path(sys.argv[1])):
            out.append("%s\t%s\t%s" % (name, poly_text(terms), pd))
        (ROOT / "data" / "link_homfly.tsv").write_text("\n".join(out) + "\n", encoding="utf-8")
    write_cpp(read_tsv(tsv), ROOT / "src" / "core" / "KNT_homfly_table.cpp")


if __name__ == "__main__":
    main()
