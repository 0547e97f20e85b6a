#!/usr/bin/env python3
"""trace_calls.py SRC OUT: copy of KNT_simplify.cpp in which every displacement
test made by the removal loops goes through TRACE(...), so that a driver can
record each answer. Fails when the file holds no such call."""
import sys

CALLS = ['viable(RowsSampled', '_viable(RowsSampled', 'tree_try(tree']


def wrap(s, pat):
    out, i, n = [], 0, 0
    while True:
        j = s.find(pat, i)
        if j < 0:
            break
        if s[j - 1] != '!':  # a definition or a longer name
            out.append(s[i:j + 1])
            i = j + 1
            continue
        k, depth = s.index('(', j), 0
        while True:
            depth += {'(': 1, ')': -1}.get(s[k], 0)
            if depth == 0:
                break
            k += 1
        out.append(s[i:j] + 'TRACE(' + s[j:k + 1] + ')')
        i, n = k + 1, n + 1
    out.append(s[i:])
    return ''.join(out), n


src, dst = sys.argv[1:3]
text, total = open(src).read(), 0
for pat in CALLS:
    text, n = wrap(text, pat)
    total += n
if total < 2:
    sys.exit('%s: found %d removal-loop tests, expected 2' % (src, total))
open(dst, 'w').write('int trace_answer(int);\n#define TRACE(x) trace_answer(x)\n' + text)
