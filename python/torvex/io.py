"""torvex.io: configurations from the project's input formats through the programs' readers."""
import os
from dataclasses import dataclass
from typing import List, Optional

import numpy as np

from . import _torvex


@dataclass(frozen=True)
class Configuration:
    """One chain of a file: frame (from 0 over all files), timestep (None
    when the format has none), molecule (from 1) and its (N, 3) beads."""
    frame: int
    timestep: Optional[int]
    molecule: int
    xyz: np.ndarray


def read(path, format=None, ring=True, beads=None) -> List[Configuration]:
    """Every configuration of a coordinate file, a LAMMPS text dump or an
    xyz trajectory (format "coords", "lammps", "xyz"; None: detected from
    the first file), read as Torvex_ring (ring=True) or Torvex_linear read
    them; path may be a list of files read in turn. beads: beads per chain
    where the format does not say (-n). A ring's repeated first bead is
    dropped. Refusals raise ValueError with the readers' message."""
    paths = [path] if isinstance(path, (str, os.PathLike)) else list(path)
    paths = [os.fspath(p) for p in paths]
    for p in paths:
        if not os.path.isfile(p):
            raise ValueError("Could not open file %s ." % p)
    n = 0 if beads is None else int(beads)
    if n < 0:
        raise ValueError("beads per chain must be positive, not %d" % n)
    out = _torvex.read(paths, format or "", bool(ring), n)
    return [Configuration(int(f), t, int(m), x) for f, t, m, x in out]
