#!/usr/bin/python3
"""The sample outputs in README.md and docs/*.md are what the programs print
now: scripts/doc_samples.py --check reruns the docs' commands and Python
blocks and fails on any sample that differs (rerun the script without
--check to rewrite them). Also checks that the checker sees a stale sample.

usage: test_doc_samples.py SOURCE_DIR BIN_DIR"""
import os
import subprocess
import sys
import tempfile


def main():
    src, bindir = sys.argv[1], sys.argv[2]
    pydir = os.path.join(os.path.dirname(bindir), "python")
    script = os.path.join(src, "scripts", "doc_samples.py")
    if not os.path.exists(os.path.join(pydir, "torvex", "__init__.py")):
        print("doc samples: skipped, the Python package is not built (%s)" % pydir)
        return
    base = ["/usr/bin/python3", script, "--bin", bindir, "--python", pydir]
    out = subprocess.run(base + ["--check"], capture_output=True, text=True)
    assert out.returncode == 0, "samples differ from the programs:\n" + out.stdout + out.stderr
    # A stale sample, a sample of a command and one of a failing block.
    doc = ("```sh\nbuild/bin/Torvex_identify -r 5 examples/rings.dat\n```\n\n<!-- sample -->\n"
           "```\n# index Adet_1 Adet_2 knot\n0\t1 1\tUN\n```\n\n"
           "<!-- sample: echo hello -->\n```\nhello\n```\n")
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "stale.md")
        with open(path, "w") as f:
            f.write(doc)
        rel = path  # absolute: outside the repository
        out = subprocess.run(base + ["--check", rel], capture_output=True, text=True)
        assert out.returncode == 1, out.stdout + out.stderr
        assert "+1\t3 7\t3_1" in out.stderr and "hello" not in out.stderr, out.stderr
        with open(path) as f:
            assert f.read() == doc, "--check wrote the file"
        out = subprocess.run(base + [rel], capture_output=True, text=True)
        assert out.returncode == 0, out.stderr
        with open(path) as f:
            text = f.read()
        assert "0\t1 1\tUN\n1\t3 7\t3_1\n2\t5 11\t4_1\n```" in text, text
        assert subprocess.run(base + ["--check", rel], capture_output=True).returncode == 0
        with open(path, "w") as f:
            f.write("```sh\nfalse\n```\n<!-- sample -->\n```\n```\n")
        out = subprocess.run(base + ["--check", rel], capture_output=True, text=True)
        assert out.returncode == 1 and "line 1: status 1" in out.stderr, out.stderr
    print("doc samples: as the programs print them, and a stale one caught")


if __name__ == "__main__":
    main()
