/* KNTM_names: where a run's outputs go and which are refused before any is opened.
 * Result files go to --outdir, else next to the first input, else (for a
 * pipe or "-") to the current folder; -o and --summary names without a
 * folder go to --outdir too. Refusals end the program with exit status 1
 * after a message on stderr ("Could not open file NAME . (REASON)" for names
 * too long). */
#ifndef TORVEX_KNTM_NAMES_H
#define TORVEX_KNTM_NAMES_H

#include <string>

#include "KNTM_param.h"

/* The map file of a run: the -o table's name without its extension, then
 * "_map.tsv" (knots.tsv -> knots_map.tsv); without -o "MAP__" and the first
 * input's name without its extension, then ".tsv", in its folder, as the
 * result files are named (runs/chain.dat -> runs/MAP__chain.tsv). */
void KNTM_map_name(char *out, const param_t *param);
/* -o and --summary named without a folder go into --outdir. */
void KNTM_place_outputs(param_t *param);
/* "<folder>/<prefix>_<basename>" of the first input; "-" is named "stdin". */
std::string KNTM_result_file_name(const param_t *param, const char *prefix);
/* Before anything is opened for writing: no result file, table or summary
 * may be an input or the -P file, nor two of them one file. */
void KNTM_refuse_clashing_outputs(const param_t *param);
/* Every file the run would write that another run is writing (an advisory
 * lock held for its run), named in one refusal before anything is opened;
 * the other ranks of a message-passing run write nothing and check nothing. */
void KNTM_refuse_outputs_in_use(const param_t *param);

#endif
