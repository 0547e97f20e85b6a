#!/usr/bin/python3
"""Findings of a soak run: seed-dependent knot types, ?? on chains that do not
touch themselves (a refusal: determinants 0 0; a knot outside the table is
"??" with its determinants, and that is its expected name), names other than
the expected table entry; and, from Torvex_identify's --invariant homfly
columns, exact types or handednesses that depend on the seed (a seed whose
simplified diagram is over the polynomial's budget gives no exact type: counted
apart, no finding) and exact types that do not name the chain's knot (its
label: the factors it was built from, mirror images and their order aside).

usage: check.py DIR   (DIR holds rings.tsv, linear.tsv and the runs:
id_SEED.out/.err from Torvex_identify, bu_SEED.dat/.err from Torvex_ring -b,
lin_SEED.dat/.err from Torvex_linear -b). Prints one line per finding and a
summary; exit status 1 when there is any finding.
"""
import glob
import os
import re
import sys


def read_tsv(path):
    rows = []
    for line in open(path):
        f = line.rstrip("\n").split("\t")
        if f[0] != "index":
            rows.append(f)
    return rows


def touching(err_path):
    """Configurations the input-chain screen reported (bonds that meet)."""
    hit = set()
    for m in re.finditer(r"configuration (\d+) is not identifiable \(the bonds from beads",
                         open(err_path).read()):
        hit.add(int(m.group(1)))
    return hit


def read_identify(path, exact=None):
    out = {}
    for line in open(path):
        if line.startswith("#"):
            continue
        f = line.rstrip("\n").split("\t")
        out[int(f[0])] = (f[1], f[2])
        if exact is not None and len(f) >= 5:
            exact[int(f[0])] = (f[3], f[4])
    return out


def factors(name):
    """A knot name as the multiset of its prime factors, mirror signs aside."""
    return tuple(sorted(p.lstrip("-") for p in name.replace("X", "#").split("#")))


def exact_names_label(exact, label):
    return any(factors(alt) == factors(label) for alt in exact.split("|"))


def read_search(path):
    out = {}
    for line in open(path):
        if line.startswith("#"):
            continue
        f = line.rstrip("\n").split("\t")
        out[int(f[0].strip())] = (f[1], f[2])
    return out


def main():
    d = sys.argv[1]
    kinds = {"seed-dependent": 0, "?? on a clean chain": 0, "wrong name": 0,
             "exact seed-dependent": 0, "wrong exact": 0}
    exact_seen, exact_kinds = {}, {"settled": 0, "several": 0, "none or over budget": 0}
    runs = {}
    findings = []
    for tool, pattern, tsv, reader in (
        ("identify", "id_*.out", "rings.tsv", read_identify),
        ("ring -b", "bu_*.dat", "rings.tsv", read_search),
        ("linear -b", "lin_*.dat", "linear.tsv", read_search),
    ):
        chains = read_tsv(os.path.join(d, tsv))
        seen = {}  # chain -> {(dets, name): [seeds]}
        files = sorted(glob.glob(os.path.join(d, pattern)))
        for path in files:
            seed = re.search(r"_(\d+)\.", os.path.basename(path)).group(1)
            exact = {} if tool == "identify" else None
            res = reader(path, exact) if exact is not None else reader(path)
            for i, e in (exact or {}).items():
                exact_seen.setdefault(i, {}).setdefault(e, []).append(seed)
            touch = touching(os.path.splitext(path)[0] + ".err")
            for c in chains:
                i = int(c[0])
                if i not in res:
                    findings.append("%s seed %s: chain %d (%s %s) has no result line" %
                                    (tool, seed, i, c[1], c[2]))
                    kinds.setdefault("missing line", 0)
                    kinds["missing line"] += 1
                    continue
                dets, name = res[i]
                runs[tool] = runs.get(tool, 0) + 1
                seen.setdefault(i, {}).setdefault((dets, name), []).append(seed)
                if dets == "0 0" and name == "??":  # refused: not identifiable
                    if i not in touch:
                        kinds["?? on a clean chain"] += 1
                        findings.append("%s seed %s: chain %d (%s %s): 0 0 ??" % (tool, seed, i, c[1], c[2]))
                elif c[5] != "-" and (dets, name) != ("%s %s" % (c[3], c[4]), c[5]):
                    kinds["wrong name"] += 1
                    findings.append("%s seed %s: chain %d (%s %s): %s %s, expected %s %s %s" %
                                    (tool, seed, i, c[1], c[2], dets, name, c[3], c[4], c[5]))
        for i, got in sorted(seen.items()):
            if len(got) > 1:
                kinds["seed-dependent"] += 1
                c = chains[i]
                text = "; ".join("%s %s (%d seeds)" % (k[0], k[1], len(v)) for k, v in sorted(got.items()))
                findings.append("%s: chain %d (%s %s) depends on the seed: %s" % (tool, i, c[1], c[2], text))
    rings = {int(c[0]): c for c in read_tsv(os.path.join(d, "rings.tsv"))}
    for i, got in sorted(exact_seen.items()):
        c = rings[i]
        named = {k: v for k, v in got.items() if k[0]}  # "" is over budget, no type
        if len(named) > 1:
            kinds["exact seed-dependent"] += 1
            text = "; ".join("%s %s (%d seeds)" % (k[0], k[1], len(v)) for k, v in sorted(got.items()))
            findings.append("identify --invariant homfly: chain %d (%s %s) depends on the seed: %s"
                            % (i, c[1], c[2], text))
        for (ex, chir), seeds in got.items():
            if not ex:
                exact_kinds["none or over budget"] += len(seeds)
                continue
            exact_kinds["several" if "|" in ex else "settled"] += len(seeds)
            if c[2] not in ("-",) and not c[2].startswith("walk") and not exact_names_label(ex, c[2]):
                kinds["wrong exact"] += 1
                findings.append("identify --invariant homfly: chain %d (%s %s): exact %s %s"
                                % (i, c[1], c[2], ex, chir))
    for f in findings:
        print(f)
    if exact_seen:
        print("exact types: " + ", ".join("%s %d" % kv for kv in exact_kinds.items()))
    total = sum(runs.values())
    print("runs: " + ", ".join("%s %d" % kv for kv in runs.items()) + "; total %d" % total)
    print("findings: " + ", ".join("%s %d" % kv for kv in kinds.items()))
    sys.exit(1 if any(kinds.values()) else 0)


if __name__ == "__main__":
    main()
