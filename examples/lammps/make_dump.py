#!/usr/bin/env python3
"""Makes the bundled trajectory examples/lammps/rings.lammpstrj: three
bead-spring rings of 100 beads (Kremer-Grest: FENE bonds, WCA repulsion,
Langevin thermostat at T = 1) in a periodic box of edge 30, 31 snapshots
3000 steps apart. Molecule 1 carries a trefoil tied tight in beads 27-71,
molecule 2 a figure-eight knot in beads 20-79 (the knots loosen and wander
along the ring as the run goes on); molecule 3 is unknotted. Molecule 1 starts across a corner of the box, so its
unwrapping needs the image flags.

Writes rings.data and in.rings next to this script and runs Debian's
`lmp` (package lammps) when it is installed; otherwise it stops after
writing the two inputs, and the committed dump stays as it is.
Run from anywhere: python3 examples/lammps/make_dump.py
"""
import math
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import make_example  # noqa: E402  (the curves of the coordinate examples)

L = 30.0  # box edge
N = 100  # beads per ring

INPUT = """# Kremer-Grest rings for the Torvex example (see make_dump.py)
units lj
atom_style bond
boundary p p p
read_data rings.data
bond_style fene
bond_coeff 1 30.0 1.5 1.0 1.0
special_bonds fene
pair_style lj/cut 1.122462048
pair_modify shift yes
pair_coeff 1 1 1.0 1.0 1.122462048
neighbor 0.4 bin
neigh_modify every 1 delay 0 check yes
velocity all create 1.0 2026 mom yes rot yes
minimize 1.0e-4 1.0e-6 1000 10000
fix warm all nve/limit 0.05
fix heat all langevin 1.0 1.0 1.0 8151
run 2000
unfix warm
fix move all nve
timestep 0.01
reset_timestep 0
thermo 10000
dump traj all custom 3000 rings.lammpstrj id mol x y z ix iy iz
dump_modify traj sort id format float %.3f
run 90000
"""


def rings():
    def circle(n):
        r = n / (2 * math.pi) * 0.97
        return [(r * math.cos(2 * math.pi * i / n), r * math.sin(2 * math.pi * i / n),
                 0.5 * math.sin(6 * math.pi * i / n)) for i in range(n)]
    # The knots sit in the middle of the bead numbering, away from bead 0.
    trefoil = make_example.knotted_ring(make_example.trefoil, 45, 55)
    eight = make_example.knotted_ring(make_example.figure_eight, 60, 40)
    return [(trefoil, (0.0, 0.0, 0.0)), (eight, (15.0, 15.0, 15.0)), (circle(N), (15.0, 5.0, 22.0))]


def data_text():
    atoms, bonds = [], []
    for m, (pts, shift) in enumerate(rings()):
        cx = sum(p[0] for p in pts) / N
        cy = sum(p[1] for p in pts) / N
        cz = sum(p[2] for p in pts) / N
        for i, p in enumerate(pts):
            aid = m * N + i + 1
            r = [p[0] - cx + shift[0], p[1] - cy + shift[1], p[2] - cz + shift[2]]
            img = [math.floor(v / L) for v in r]
            w = [v - k * L for v, k in zip(r, img)]
            atoms.append("%d %d 1 %.6f %.6f %.6f %d %d %d" % (aid, m + 1, *w, *img))
            bonds.append("%d 1 %d %d" % (len(bonds) + 1, aid, m * N + (i + 1) % N + 1))
    return ("Torvex example rings\n\n%d atoms\n%d bonds\n1 atom types\n1 bond types\n\n"
            "0 %g xlo xhi\n0 %g ylo yhi\n0 %g zlo zhi\n\nMasses\n\n1 1.0\n\n"
            "Atoms # bond\n\n%s\n\nBonds\n\n%s\n"
            % (len(atoms), len(bonds), L, L, L, "\n".join(atoms), "\n".join(bonds)))


def main():
    with open(os.path.join(HERE, "rings.data"), "w") as f:
        f.write(data_text())
    with open(os.path.join(HERE, "in.rings"), "w") as f:
        f.write(INPUT)
    lmp = shutil.which("lmp")
    if lmp is None:
        print("lmp not found (Debian package lammps): wrote rings.data and in.rings only")
        return
    subprocess.run([lmp, "-in", "in.rings", "-log", "none", "-screen", "none"], cwd=HERE,
                   check=True)
    print(os.path.join(HERE, "rings.lammpstrj"))


if __name__ == "__main__":
    main()
