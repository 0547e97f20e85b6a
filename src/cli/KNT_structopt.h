/* KNT_structopt: what the chain programs share about structure input: the
 * --chain, --model and --gaps options, and the residue labels of a configuration for
 * the table, also across worker processes.
 *
 * --chain NAME keeps chain NAME (repeatable; default every chain); --model N
 * keeps model N (repeatable; default every model); --gaps
 * joined (default) or split (see KNT_structure). A --gaps value other than
 * these ends the program with a message and status 1. */
#ifndef TORVEX_KNT_STRUCTOPT_H
#define TORVEX_KNT_STRUCTOPT_H

#include <string>
#include <vector>

#include "KNT_cli.h"
#include "KNT_report.h"
#include "KNT_structure.h"
#include "KNT_traj.h"

#define KNTSO_OPT_CHAIN 1001
#define KNTSO_OPT_GAPS 1002
#define KNTSO_OPT_MODEL 1005
#define KNTSO_OPT_PLDDT 1007
#define KNTSO_OPT_PLDDT_MIN 1008

/* The option rows of --chain, --model and --gaps. */
std::vector<KNTCLI_option> KNTSO_options(void);
/* Applies --chain, --model, --gaps, --plddt or --plddt-min (code
 * KNTSO_OPT_*) with its value text; a --plddt-min that is no number from 0
 * to 100 ends the program with a message and status 1. */
void KNTSO_apply(KNTS_options *opt, int code, const char *text);
/* 1 when fmt (a KNTT_format) is pdb or cif. */
int KNTSO_is_structure(int fmt);
/* 1 when some input is a structure: fmt given (-f), or else as each input
 * (not "-") is detected; fmt is then the first input's. */
int KNTSO_any_structure(const char *const *inputs, int ninputs, int fmt, int fmt_given);
/* The chain name and residue labels of c (and with plddt the pLDDT columns
 * and values); empty for other input. */
KNTRP_residues KNTSO_residues_of(const KNTT_conf &c, bool plddt = false);
/* r into a worker record, and back (KNT_workers' integer packing). */
void KNTSO_put_residues(std::string *rec, const KNTRP_residues &r);
KNTRP_residues KNTSO_get_residues(const std::string &rec, size_t *pos);

#endif
