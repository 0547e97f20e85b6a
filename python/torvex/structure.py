"""torvex.structure: protein C-alpha chains from PDB and mmCIF files through gemmi."""
from dataclasses import dataclass, field
from typing import List, Optional, Tuple

import numpy as np

# C-alpha atoms of consecutive residues lie 3.8 A apart; farther than this a
# residue is missing (or the chain is broken) between them.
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


def read_structure(path, chain: Optional[str] = None, model: int = 0):
    """The protein chains of the first model (or model index `model`) of a
    PDB or mmCIF file as ProteinChain objects (one per chain with C-alphas of
    amino-acid residues; alternative locations: the first), or only the chain
    named `chain`. ValueError when the file cannot be read or the chain is
    not there."""
    try:
        import gemmi
    except ImportError as e:  # pragma: no cover - Debian's python3-gemmi
        raise ImportError("read_structure needs gemmi (Debian: python3-gemmi)") from e
    try:
        st = gemmi.read_structure(str(path))
    except (RuntimeError, ValueError, OSError) as e:
        raise ValueError("%s: cannot read the structure (%s)" % (path, e))
    if len(st) <= model:
        raise ValueError("%s: no model %d (the file has %d)" % (path, model, len(st)))
    out = []
    for ch in st[model]:
        if chain is not None and ch.name != chain:
            continue
        labels, numbers, xyz, names = [], [], [], []
        for res in ch:
            info = gemmi.find_tabulated_residue(res.name)
            if info is None or not info.is_amino_acid():
                continue
            ca = res.find_atom("CA", "*")
            if ca is None:
                continue
            icode = res.seqid.icode.strip()
            labels.append("%d%s" % (res.seqid.num, icode))
            numbers.append(res.seqid.num)
            names.append(res.name)
            xyz.append((ca.pos.x, ca.pos.y, ca.pos.z))
        if not xyz:
            continue
        a = np.array(xyz, dtype=np.float64)
        d = np.linalg.norm(np.diff(a, axis=0), axis=1)
        gaps = [(int(i), labels[i], labels[i + 1], float(d[i])) for i in np.nonzero(d > MAX_CA_GAP)[0]]
        out.append(ProteinChain(ch.name, tuple(labels), np.array(numbers, dtype=np.int64), a, gaps, tuple(names)))
    if chain is not None:
        if not out:
            raise ValueError("%s: no protein chain %s" % (path, chain))
        return out[0]
    return out
