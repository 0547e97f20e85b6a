#!/usr/bin/python3
"""Every link of README.md and docs/*.md leads somewhere: relative links and
pictures name files of the repository, #anchors a heading of the page they
point to (as the rendered page names its headings), a reference in words
to a section of another page (`see README, "Title"`) names one that exists,
and the repository's files named in backquotes (`src/io/KNT_traj.cpp`) are
there.

usage: test_doc_links.py SOURCE_DIR"""
import glob
import os
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
WORDS = re.compile(r"see (README|[\w-]+\.md), \"([^\"]+)\"")
FENCE = re.compile(r"^(```|~~~)")
CODE = re.compile(r"`([^`\n]+)`")
FILE = re.compile(r"\b((?:src|apps|tools|include|python|scripts|tests|bench|data|examples|fuzz|mpi|lib)"
                  r"/[\w./-]+\.(?:cpp|h|py|sh|tsv|md))\b")


def prose(text):
    """The text outside fenced blocks."""
    out, inside = [], False
    for line in text.split("\n"):
        if FENCE.match(line):
            inside = not inside
            continue
        out.append("" if inside else line)
    return "\n".join(out)


def slug(heading):
    s = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return s.replace(" ", "-")


def anchors(path):
    with open(path) as f:
        heads = [l.lstrip("#").strip() for l in prose(f.read()).split("\n") if l.startswith("#")]
    return {slug(h) for h in heads}, heads


def check(src, doc):
    path = os.path.join(src, doc)
    with open(path) as f:
        text = prose(f.read())
    bad = []
    for target in LINK.findall(text):
        if re.match(r"[a-z]+:", target):
            continue  # a web address
        name, _, anchor = target.partition("#")
        where = os.path.normpath(os.path.join(os.path.dirname(path), name)) if name else path
        if not os.path.exists(where):
            bad.append("%s: link to %s: no such file" % (doc, target))
        elif anchor and where.endswith(".md") and anchor not in anchors(where)[0]:
            bad.append("%s: link to %s: no such heading" % (doc, target))
    for page, title in WORDS.findall(" ".join(text.split())):
        where = os.path.join(src, "README.md" if page == "README" else os.path.join("docs", page))
        if not os.path.exists(where) or title not in anchors(where)[1]:
            bad.append('%s: "see %s, \\"%s\\"": no such section' % (doc, page, title))
    for code in CODE.findall(text):
        for name in FILE.findall(code):
            if not os.path.exists(os.path.join(src, name)):
                bad.append("%s: names %s: no such file" % (doc, name))
    return bad


def main():
    src = sys.argv[1]
    docs = ["README.md"] + sorted(os.path.relpath(p, src)
                                  for p in glob.glob(os.path.join(src, "docs", "*.md")))
    # The checker itself: a page with a sound and a broken link of each kind.
    probe = os.path.join(src, "docs", "walkthrough.md")
    assert slug("Trajectories: LAMMPS dumps and xyz files") == \
        "trajectories-lammps-dumps-and-xyz-files"
    assert "the-bundled-run" in anchors(probe)[0]
    assert FILE.findall("see src/io/KNT_traj.cpp and lib/x.h") == ["src/io/KNT_traj.cpp", "lib/x.h"]
    bad = [b for d in docs for b in check(src, d)]
    assert not bad, "\n".join(bad)
    print("doc links: every link of %d pages leads somewhere" % len(docs))


if __name__ == "__main__":
    main()
