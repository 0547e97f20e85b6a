/* KNT_structure: protein chains of a PDB or mmCIF file as Calpha traces.
 *
 * Every model of the file is one frame (a crystal structure has one; an NMR
 * entry one per model, in file order), or only the models selected by
 * number (MODEL n, pdbx_PDB_model_num). In each model, every chain that holds
 * amino-acid residues with a CA atom is one trace: one bead per residue, the
 * first CA of the residue in file order (so the first alternate location),
 * a residue repeated with the same number and insertion code (a second
 * alternate residue) left out. Water and ligands (chains, or the sub-chains
 * a file keeps under a protein chain's name, of no polymer residue) are
 * passed over; a polymer chain without 3 such residues (a nucleic acid, a
 * peptide of 1 or 2) is skipped and counted. Each bead keeps its residue
 * label: the residue number followed by its insertion code, if any ("52",
 * "52A").
 *
 * A Calpha-Calpha distance above KNTS_GAP_LIMIT is a chain break. Breaks are
 * listed in the trace (the residue labels on both sides); with split_gaps
 * the trace is cut there into pieces (pieces of fewer than 3 beads are
 * dropped and counted apart), else it is kept whole and the break joined
 * straight. Every trace, piece or whole, keeps the index of its chain.
 *
 * Confidence of predicted models (pLDDT, 0..100): every bead keeps a value,
 * the local metric of mmCIF's _ma_qa_metric_local when the file has that
 * table (matched by label_asym_id and label_seq_id), else the CA's B-factor
 * (where predicted-model PDB and mmCIF files write it). With plddt_min >= 0
 * the beads below it are dropped at both ends of a trace, and an inner
 * stretch below it cuts the trace into pieces as split_gaps does (pieces of
 * fewer than 3 beads dropped and counted apart).
 *
 * --chain and --model names that the file does not have are listed in the
 * result, with the protein chains and the models it has. A file that cannot
 * be read or parsed, or that holds no protein chain among those selected,
 * ends in failed() with a message that names the file (and, for a selection
 * that matches nothing, what there is to select). */
#ifndef TORVEX_KNT_STRUCTURE_H
#define TORVEX_KNT_STRUCTURE_H

#include <array>
#include <string>
#include <vector>

/* Largest Calpha-Calpha distance (Angstrom) of two bonded residues. */
#define KNTS_GAP_LIMIT 4.2

enum KNTS_kind { KNTS_PDB, KNTS_CIF };

struct KNTS_gap {
  std::string before, after; /* residue labels on both sides */
  double distance;
};

struct KNTS_trace {
  std::string file;       /* the file's name as given */
  int model;              /* frame: from 0, over the models read, in file order */
  std::string model_name; /* the model's number as written ("1") */
  std::string chain;      /* chain name (author's), e.g. "A" */
  int chain_index = 0;    /* the chain's place in its model, from 0; shared by its pieces */
  std::vector<std::array<double, 3>> ca;
  std::vector<std::string> residues; /* one label per bead */
  std::vector<std::string> names;    /* residue name per bead ("GLY") */
  std::vector<double> plddt;         /* per bead: pLDDT or B-factor (see above) */
  std::vector<KNTS_gap> gaps;        /* breaks inside this trace (joined) or cut */
};

struct KNTS_options {
  std::vector<std::string> chains; /* names to keep; empty: every chain */
  std::vector<std::string> models; /* model numbers to keep; empty: every model */
  bool split_gaps = false;
  bool plddt = false;      /* report pLDDT columns (--plddt, --plddt-min) */
  double plddt_min = -1.0; /* --plddt-min: beads below it cut (see above); < 0 none */
};

struct KNTS_structure {
  std::vector<KNTS_trace> traces; /* by model, then chain order in the file */
  int skipped = 0;                /* polymer chains without a usable trace */
  int skipped_pieces = 0;         /* --gaps split: pieces of fewer than 3 residues */
  std::vector<std::string> missing_chains, missing_models; /* selected, not in the file */
  std::vector<std::string> protein_chains, models;         /* what the file has */
};

/* "pdb" or "cif" from a file's name (.pdb .ent .cif .mmcif, also with .gz),
 * else from its first line ("data_" starts mmCIF; HEADER, ATOM, HETATM,
 * MODEL, CRYST1, REMARK, TITLE or COMPND starts PDB). Returns 1 and sets
 * *kind when it is one of them, else 0. */
int KNTS_detect(const char *filename, KNTS_kind *kind);

/* Reads filename as kind; see above. */
KNTS_structure KNTS_read(const char *filename, KNTS_kind kind, const KNTS_options &opt);

#endif
