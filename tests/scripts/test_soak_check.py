#!/usr/bin/python3
"""bench/soak/check.py on hand-made run files: a clean run exits 0; a
seed-dependent knot, a refusal (0 0 ??) on a chain the input screen did not
report, and a name other than the expected one are each found and exit 1; a
?? with determinants outside the table is its expected name, and a refusal
the input screen reported is no finding.

usage: test_soak_check.py SOURCE_DIR"""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(sys.argv[1], "bench", "soak", "check.py")
RINGS = ("index\tfamily\tlabel\tadet1\tadet2\tname\n"
         "0\tprime\t3_1\t3\t7\t3_1\n"
         "1\tsum\t7_6#7_6#3_1\t1083\t63175\t??\n"
         "2\twalk\twalk0\t-\t-\t-\n")
LINEAR = "index\tfamily\tlabel\tadet1\tadet2\tname\n"
HEAD = "# index Adet_1 Adet_2 knot\n"
CLEAN = HEAD + "0\t3 7\t3_1\n1\t1083 63175\t??\n2\t0 0\t??\n"
TOUCH = "Warning: configuration 2 is not identifiable (the bonds from beads 3 and 9 meet in space: the chain intersects itself); reported as ??\n"


def run(files):
    with tempfile.TemporaryDirectory() as d:
        for name, text in dict({"rings.tsv": RINGS, "linear.tsv": LINEAR}, **files).items():
            with open(os.path.join(d, name), "w") as f:
                f.write(text)
        p = subprocess.run([sys.executable, CHECK, d], capture_output=True, text=True)
        return p.returncode, p.stdout


def main():
    code, out = run({"id_1.out": CLEAN, "id_1.err": TOUCH, "id_2.out": CLEAN, "id_2.err": TOUCH})
    assert code == 0, out
    assert "identify 6" in out and "seed-dependent 0, ?? on a clean chain 0, wrong name 0" in out, out

    other = HEAD + "0\t9 49\t8_20\n1\t1083 63175\t??\n2\t1 1\tUN\n"
    code, out = run({"id_1.out": CLEAN, "id_1.err": TOUCH, "id_2.out": other, "id_2.err": ""})
    assert code == 1, out
    assert "chain 0 (prime 3_1) depends on the seed" in out, out
    assert "chain 2 (walk walk0) depends on the seed" in out, out
    assert "seed 2: chain 0 (prime 3_1): 9 49 8_20, expected 3 7 3_1" in out, out
    assert "seed-dependent 2, ?? on a clean chain 0, wrong name 1" in out, out

    refused = HEAD + "0\t3 7\t3_1\n1\t0 0\t??\n2\t0 0\t??\n"
    code, out = run({"id_1.out": refused, "id_1.err": TOUCH})
    assert code == 1, out
    assert "seed 1: chain 1 (sum 7_6#7_6#3_1): 0 0 ??" in out, out
    assert "?? on a clean chain 1" in out, out

    search = "#Bottom-up search\n#settings\n# index\n0 \t3 7\t3_1\t 10 40 30 \t\n1 \t1083 63175\t??\t 5 90 85 \t\n2 \t1 1\tUN\t -1 -1 -1 \n"
    code, out = run({"bu_1.dat": search, "bu_1.err": ""})
    assert code == 0, out
    code, out = run({"bu_1.dat": search.replace("2 \t1 1\tUN\t -1 -1 -1 \n", ""), "bu_1.err": ""})
    assert code == 1 and "seed 1: chain 2 (walk walk0) has no result line" in out, out
    print("ok")


if __name__ == "__main__":
    main()
