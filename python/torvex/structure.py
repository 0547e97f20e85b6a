"""torvex.structure: protein C-alpha chains from PDB and mmCIF files, through
the programs' own reader (the same models, chains, alternate locations,
repeated residues and breaks as Torvex_linear -f pdb|cif)."""
import re
from dataclasses import dataclass, field
from typing import List, Optional, Tuple

import numpy as np

from . import _torvex

# C-alpha atoms of consecutive residues lie 3.8 A apart; farther than this a
# residue is missing (or the chain is broken) between them (the reader's).
MAX_CA_GAP = 4.2


@dataclass(frozen=True)
class ProteinChain:
    """The C-alpha trace of one protein chain: its name, residue labels (the
    sequence numbers with insertion codes, as in the file), the (N, 3)
    coordinates and the gaps: (i, label_i, label_i+1, distance) wherever
    consecutive C-alphas are farther apart than MAX_CA_GAP angstrom."""
    name: str
    residues: Tuple[str, ...]
    numbers: np.ndarray
    xyz: np.ndarray
    gaps: List[Tuple[int, str, str, float]] = field(default_factory=list)
    names: Tuple[str, ...] = ()  # residue names ("GLY"), one per bead

    def residue_range(self, start, end):
        """The residue labels of beads start and end (an arc of locate)."""
        return self.residues[start], self.residues[end % len(self.residues)]


def _number(label):
    return int(re.match(r"-?\d+", label).group(0))


def _chain(name, xyz, labels, gaps, names):
    where = {}
    for i in range(len(labels) - 1):
        where.setdefault((labels[i], labels[i + 1]), i)
    listed = [(where.get((b, a), -1), b, a, float(d)) for b, a, d in gaps]
    return ProteinChain(name, tuple(labels), np.array([_number(r) for r in labels], np.int64),
                        np.asarray(xyz, dtype=np.float64), listed, tuple(names))


def read_structure(path, chain: Optional[str] = None, model: int = 0):
    """The protein chains of the first model (or model index `model`, from
    0 in file order) of a PDB or mmCIF file as ProteinChain objects, or only
    the chain named `chain`. ValueError (the programs' message) when the
    file cannot be read or the chain or model is not there."""
    traces = _torvex.read_structure(str(path), [] if chain is None else [str(chain)], [], False)
    models = sorted({t[0] for t in traces})
    if model < 0 or model >= len(models):
        raise ValueError("%s: no model %d (the file has %d)" % (path, model, len(models)))
    out = [_chain(name, xyz, labels, gaps, names)
           for m, _, name, xyz, labels, gaps, names in traces if m == models[model]]
    if chain is not None:
        return out[0]
    return out
