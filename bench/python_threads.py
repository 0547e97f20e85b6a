#!/usr/bin/python3
"""Times torvex.identify and torvex.locate from 1 and from N Python threads.

    PYTHONPATH=build/python bench/python_threads.py [THREADS] [RINGS]

identify: RINGS rings of 300 beads (loose trefoils and random closed walks,
default 10,000); locate: 200 loose-trefoil rings of 300 beads. Prints the
wall time from one thread and from THREADS threads (default 8), the
speed-up, and whether every result is the one-thread result."""
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np

import torvex


def loose_trefoil(n, rng):
    t = np.linspace(0, 2 * np.pi, n, endpoint=False)
    x = np.stack([np.sin(t) + 2 * np.sin(2 * t), np.cos(t) - 2 * np.cos(2 * t), -np.sin(3 * t)], 1)
    return 4.0 * x + rng.normal(scale=0.15, size=x.shape)


def closed_walk(n, rng):
    steps = rng.normal(size=(n, 3))
    steps -= steps.mean(axis=0)  # closes the walk
    return np.cumsum(steps, axis=0)


def timed(fn, items, threads):
    t0 = time.perf_counter()
    if threads == 1:
        out = [fn(x) for x in items]
    else:
        # A thread pool's map takes one task per item (its chunksize is for
        # processes): hand it batches, as one would for small calls.
        size = max(1, len(items) // (8 * threads))
        batches = [items[i:i + size] for i in range(0, len(items), size)]
        with ThreadPoolExecutor(max_workers=threads) as pool:
            out = [r for b in pool.map(lambda b: [fn(x) for x in b], batches) for r in b]
    return time.perf_counter() - t0, out


def main():
    threads = int(sys.argv[1]) if len(sys.argv) > 1 else 8
    rings = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    rng = np.random.default_rng(1)
    ident = [loose_trefoil(300, rng) if i % 2 else closed_walk(300, rng) for i in range(rings)]
    loc = [loose_trefoil(300, rng) for _ in range(200)]
    print("call\titems\tone_thread_s\t%d_threads_s\tspeed_up\tsame" % threads)
    for name, fn, items in (("identify", lambda x: torvex.identify(x, seed=3), ident),
                            ("locate", lambda x: torvex.locate(x, seed=3), loc)):
        t1, r1 = timed(fn, items, 1)
        tn, rn = timed(fn, items, threads)
        print("%s\t%d\t%.2f\t%.2f\t%.1f\t%s" % (name, len(items), t1, tn, t1 / tn, r1 == rn))


if __name__ == "__main__":
    main()
