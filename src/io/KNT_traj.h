/* KNT_traj: chains from simulation output, one configuration at a time, each
 * with its frame, timestep and molecule.
 *
 * Formats:
 * - coords: the coordinate file format of KNT_io, read with its readers (so
 *   every message and limit of KNT_io holds); one chain per configuration,
 *   molecule 1, no timestep.
 * - lammps: text dumps ("ITEM: TIMESTEP", "ITEM: NUMBER OF ATOMS",
 *   "ITEM: BOX BOUNDS", "ITEM: ATOMS <columns>"), any number of snapshots per
 *   file. Columns are found by name: id is required; coordinates from xu yu zu,
 *   else xsu ysu zsu, else x y z with ix iy iz, else xs ys zs (image flags
 *   ix iy iz added when present). Molecules come from mol when present,
 *   otherwise from chain_len (beads per chain, consecutive ids), otherwise the
 *   whole snapshot is one chain. Beads follow their ids; atoms may come in
 *   any order. A molecule's ids must be consecutive. Triclinic boxes
 *   ("BOX BOUNDS xy xz yz ...") are unwrapped with the full box matrix
 *   a = (lx,0,0), b = (xy,ly,0), c = (xz,yz,lz).
 * - xyz: frames of a count line, a comment line ("Timestep: T" or
 *   "timestep=T" in it gives the timestep) and lines "element x y z ...";
 *   chain_len splits a frame into chains (molecules 1, 2, ...).
 * - pdb, cif: the Calpha traces of KNT_structure; a model is a frame, its
 *   protein chains molecules 1, 2, ... in file order (the pieces of a chain
 *   cut at its gaps keep the chain's number); no timestep. Gaps, skipped
 *   chains and pieces, and --chain or --model names the file does not have
 *   are warned on stderr naming the file.
 * In ring mode a chain's last bead bonds to its first; an xyz or lammps
 * chain that repeats its first point as its last (within 1e-6) loses the
 * repeat.
 *
 * Frames are counted from 0 over all files in the order given; the chains of
 * a frame come out by molecule id. Every refusal ends in failed() with a
 * message "FILE: frame F (timestep T), line L: what"; the chains handed out
 * before stay valid. Consecutive beads (the closing bond included for rings)
 * farther apart than half the shortest box edge give a warning on stderr
 * naming file, frame, timestep and molecule (the first 20 of a run). */
#ifndef TORVEX_KNT_TRAJ_H
#define TORVEX_KNT_TRAJ_H

#include <memory>

#include "KNT_arc.h"
#include "KNT_structure.h"

enum KNTT_format { KNTT_COORDS, KNTT_LAMMPS, KNTT_XYZ, KNTT_PDB, KNTT_CIF };

/* One configuration: chain is a new heap record (arc_type 'R' or 'L', as
 * from KNT_io) that the caller releases with KNTfree_arc. */
struct KNTT_conf {
  KNTarc *chain;
  long frame;
  long long timestep; /* meaningful when has_timestep */
  int has_timestep;
  long molecule;
  /* pdb, cif: the trace the chain was made from (chain name, residue labels
   * of its beads); null for the other formats. */
  std::shared_ptr<const KNTS_trace> trace;
  /* lammps: the snapshot's cell (origin, box vectors a, b, c as rows) and
   * which of its axes are periodic ("pp" in BOX BOUNDS, or no flags);
   * has_box 0 for the other formats. */
  int has_box = 0;
  int box_periodic[3] = {0, 0, 0};
  double box_lo[3] = {0, 0, 0};
  double box[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
};

typedef struct KNTT_reader KNTT_reader;

/* "lammps", "xyz", "coords", "pdb" or "cif" into *fmt; returns 0 for any
 * other name. */
int KNTT_parse_format(const char *name, KNTT_format *fmt);
/* The format of a file from its first lines: a PDB or mmCIF name or first
 * line (KNTS_detect) makes pdb or cif; "ITEM:" starts a dump; a count
 * line alone, then a comment, then "element x y z" is xyz (a numeric element,
 * as LAMMPS writes, too, when the second line is not a bead); anything else is
 * the coordinate format. At most 1 MiB of a line is read: failed() when one
 * of the first three lines is longer, or the file cannot be opened. */
KNTT_format KNTT_detect(const char *filename);

/* 1 when name is one of files[0 .. nfiles-1] (same device and inode), so
 * that an output file can be kept from overwriting an input. */
int KNTT_names_input(const char *const *files, int nfiles, const char *name);

/* Reads files[0 .. nfiles-1] in turn (copied; kept open one at a time).
 * ring: rings (else linear chains). chain_len: beads per chain when the
 * format does not say (0: one chain per frame). failed() when a file cannot
 * be opened. */
KNTT_reader *KNTT_alloc(const char *const *files, int nfiles, KNTT_format fmt, int ring,
                        int chain_len);
void KNTT_free(KNTT_reader *r);
/* The files after the first get their format from KNTT_detect, each its own
 * (any mix of dumps, xyz, coordinate files, pdb and mmCIF, gzipped or not);
 * without it every file is read in the format given. Call before the first
 * KNTT_next. */
void KNTT_detect_each_file(KNTT_reader *r);
/* Chain selection and gap rule of pdb and cif input (default: every chain,
 * gaps joined); call before the first KNTT_next. */
void KNTT_set_structure_options(KNTT_reader *r, const KNTS_options &opt);
/* The next configuration into *conf: 1, or 0 after the last one. */
int KNTT_next(KNTT_reader *r, KNTT_conf *conf);
/* Bytes of input consumed so far and in total (for progress estimates). */
double KNTT_bytes_done(const KNTT_reader *r);
double KNTT_bytes_total(const KNTT_reader *r);

#endif
