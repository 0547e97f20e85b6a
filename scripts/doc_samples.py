#!/usr/bin/python3
"""Rewrites the sample outputs of README.md and docs/*.md from the programs.

usage: doc_samples.py [--check] [--bin DIR] [--python DIR] [FILE.md ...]
       doc_samples.py --run-blocks BLOCK ...

A sample is the fenced block (opened by a bare ```) right after a marker line:

  <!-- sample -->        the standard output of the ```sh or ```python block
                         above it;
  <!-- sample: CMD -->   the standard output of the shell command CMD.

Each file runs in a scratch directory of its own laid out as the top of the
repository (a copy of examples/, links to scripts/ bench/ data/ tools/ and
to the built programs and Python package as build/bin and build/python): its
```sh and ```python blocks and sample commands in file order, the Python
blocks in one interpreter as the cells of a notebook. Dates and times in an
output (the result files' settings line) and the scratch directory's name
do not count as a difference: a sample that differs only there is kept.
Without --check the files are rewritten; with --check nothing is written and
the exit status is 1 when a sample differs from what the programs print now
(each such sample is shown as a diff) or a block fails. FILE.md are paths
from the top of the repository, or absolute (default: README.md and every
docs/*.md).
--bin and --python default to build/bin and build/python.

--run-blocks runs the named block files (.sh through bash, .py in one
namespace) in the current directory, writing NAME.out, NAME.err and
NAME.status for each: the runner this script and tests/test_e2e_readme.cpp
share.
"""
import argparse
import difflib
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import traceback

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PYTHON = "/usr/bin/python3"  # Debian's, where numpy and the rest live
LINKED = ("scripts", "bench", "data", "tools")
MARK = re.compile(r"^<!-- sample(?:: (.*))? -->$")
DATE = re.compile(r"\d{4}-\d{1,2}-\d{1,2} \d{1,2}:\d{1,2}:\d{1,2}")
OPTIONAL_TOOLS = ("mpirun", "mpiexec", "lmp")


def run_blocks(names):
    """Runs block files in turn; the Python ones share one namespace. The
    descriptors themselves are redirected, so the output of compiled code and
    of child processes is caught too."""
    session = {"__name__": "__main__"}
    for name in names:
        base = name.rsplit(".", 1)[0]
        sys.stdout.flush()
        sys.stderr.flush()
        saved = os.dup(1), os.dup(2)
        status = 0
        with open(base + ".out", "w") as out, open(base + ".err", "w") as err:
            os.dup2(out.fileno(), 1)
            os.dup2(err.fileno(), 2)
            try:
                if name.endswith(".sh"):
                    status = subprocess.call(["bash", name])
                else:
                    with open(name) as f:
                        exec(compile(f.read(), name, "exec"), session)
            except BaseException:  # a block's failure, SystemExit too, is its status
                traceback.print_exc()
                status = 1
            sys.stdout.flush()
            sys.stderr.flush()
            os.dup2(saved[0], 1)
            os.dup2(saved[1], 2)
            os.close(saved[0])
            os.close(saved[1])
        with open(base + ".status", "w") as f:
            f.write(str(status))


def parse(text):
    """The runnable blocks and samples of a file, in order: dicts with kind
    "sh", "python" or "sample"; a sample has the line range of its body
    (first, end) and its command (None: the block above)."""
    lines = text.split("\n")
    items, i = [], 0
    while i < len(lines):
        line = lines[i]
        m = MARK.match(line)
        if m and i + 1 < len(lines) and lines[i + 1] == "```":
            end = i + 2
            while end < len(lines) and lines[end] != "```":
                end += 1
            items.append({"kind": "sample", "line": i + 1, "command": m.group(1),
                          "first": i + 2, "end": end})
            i = end + 1
            continue
        if line in ("```sh", "```python"):
            end = i + 1
            while end < len(lines) and not lines[end].startswith("```"):
                end += 1
            items.append({"kind": line[3:], "line": i + 1, "body": lines[i + 1:end]})
            i = end + 1
            continue
        if line.startswith("```"):  # any other block: skip its body
            i += 1
            while i < len(lines) and not lines[i].startswith("```"):
                i += 1
        i += 1
    return items


def sh_script(body):
    out = ["set -e -o pipefail"]
    for command in body:
        words = set(re.findall(r"[\w.-]+", command))
        missing = [t for t in OPTIONAL_TOOLS if t in words and not shutil.which(t)]
        out.append("echo 'skipped (%s is not installed)' >&2" % missing[0] if missing else command)
    return "\n".join(out) + "\n"


def scratch_for(bindir, pydir):
    scratch = tempfile.mkdtemp(prefix="torvex-samples-")
    shutil.copytree(os.path.join(ROOT, "examples"), os.path.join(scratch, "examples"))
    for d in LINKED:
        if os.path.isdir(os.path.join(ROOT, d)):
            os.symlink(os.path.join(ROOT, d), os.path.join(scratch, d))
    os.mkdir(os.path.join(scratch, "build"))
    os.symlink(os.path.abspath(bindir), os.path.join(scratch, "build", "bin"))
    if os.path.isdir(pydir):
        os.symlink(os.path.abspath(pydir), os.path.join(scratch, "build", "python"))
    return scratch


def outputs(doc, items, bindir, pydir):
    """Runs a file's blocks and sample commands; the text of each sample, and
    the failures."""
    scratch = scratch_for(bindir, pydir)
    try:
        names, source = [], {}
        for k, it in enumerate(items):
            if it["kind"] == "sample" and it["command"] is None:
                continue
            body = [it["command"]] if it["kind"] == "sample" else it["body"]
            name = "block.%d.%s" % (k, "py" if it["kind"] == "python" else "sh")
            with open(os.path.join(scratch, name), "w") as f:
                f.write("\n".join(body) + "\n" if it["kind"] == "python" else sh_script(body))
            names.append(name)
            source[k] = name
        env = dict(os.environ, PYTHONPATH="build/python", PYTHONDONTWRITEBYTECODE="1",
                   MPLBACKEND="Agg")
        subprocess.run([PYTHON, os.path.join(ROOT, "scripts", "doc_samples.py"), "--run-blocks"]
                       + names, cwd=scratch, env=env, check=True)
        got, failures, last = {}, [], None
        for k, it in enumerate(items):
            if k in source:
                base = os.path.join(scratch, source[k].rsplit(".", 1)[0])
                with open(base + ".status") as f:
                    status = f.read()
                with open(base + ".out") as f:
                    out = f.read().replace(scratch + os.sep, "")
                if status != "0":
                    with open(base + ".err") as f:
                        failures.append("%s line %d: status %s\n%s" % (
                            doc, it["line"], status, f.read()[-3000:]))
                if it["kind"] != "sample":
                    last = out
            if it["kind"] == "sample":
                got[k] = out if it["command"] is not None else last
                if got[k] is None:
                    failures.append("%s line %d: a sample with no block above it" % (doc, it["line"]))
        return got, failures
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def same(a, b):
    return DATE.sub("DATE", a) == DATE.sub("DATE", b)


def main(argv):
    if argv[:1] == ["--run-blocks"]:
        run_blocks(argv[1:])
        return 0
    ap = argparse.ArgumentParser(description="Rewrite or check the docs' sample outputs.")
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    ap.add_argument("--python", default=os.path.join(ROOT, "build", "python"))
    ap.add_argument("files", nargs="*")
    a = ap.parse_args(argv)
    files = a.files or ["README.md"] + sorted(
        os.path.relpath(p, ROOT) for p in glob.glob(os.path.join(ROOT, "docs", "*.md")))
    bad, samples = False, 0
    for doc in files:
        with open(os.path.join(ROOT, doc)) as f:
            text = f.read()
        items = parse(text)
        if not any(it["kind"] == "sample" for it in items):
            continue
        got, failures = outputs(doc, items, a.bin, a.python)
        for failure in failures:
            print(failure, file=sys.stderr)
            bad = True
        lines = text.split("\n")
        # From the last sample back, so the line numbers of the others hold.
        for k in sorted(got, reverse=True):
            it = items[k]
            samples += 1
            old = "\n".join(lines[it["first"]:it["end"]])
            old = old + "\n" if it["first"] < it["end"] else ""
            if same(old, got[k]):
                continue
            if a.check:
                bad = True
                sys.stderr.writelines(difflib.unified_diff(
                    old.splitlines(True), got[k].splitlines(True),
                    "%s line %d (the doc)" % (doc, it["line"]), "(the programs now)"))
            else:
                body = got[k] if got[k].endswith("\n") or not got[k] else got[k] + "\n"
                lines[it["first"]:it["end"]] = body.split("\n")[:-1]
        if not a.check:
            new = "\n".join(lines)
            if new != text:
                with open(os.path.join(ROOT, doc), "w") as f:
                    f.write(new)
                print("rewrote the samples of %s" % doc)
    if a.check and not bad:
        print("doc samples: %d samples as the programs print them" % samples)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
