/* KNTM_brackets: the search bracket of every configuration, from -F/-T or
 * from a previous run's result file (-P). Bad brackets and bad
 * previous-search lines end in failed(). */
#ifndef TORVEX_KNTM_BRACKETS_H
#define TORVEX_KNTM_BRACKETS_H

#include "KNTM_param.h"

/* -P: opens the previous result file and skips its header; failed() when
 * it cannot be opened. */
void KNTM_open_prev_search(param_t *param, const char *name);
/* A negative -F or -T bracket ends in failed(). */
void KNTM_check_brackets(const param_t *param);
/* First position of bead idx_orig in the rectified chain, or -1. */
int get_idx_rect_chain(KNTarc *knt_rect, int idx_orig);

/* The brackets of the programs that search nothing (Torvex_identify,
 * Sealvo): none. */
void KNTM_no_brackets(param_t *param, int cnt, int arc_len);

/* Search brackets for configuration cnt of arc_len beads; with -P each call
 * consumes one line of the previous-search file. With -P, a line's first arc
 * (fifth and sixth tokens), widened by arc_len / 20 on each side and kept
 * within the chain, is the configuration's bracket in both programs, with or
 * without -F/-T; a line without an arc (the index alone, an unknot line with
 * -1 -1, a "??" line) gives no bracket, and then -F/-T or the whole chain
 * apply. A line whose arc lies outside its configuration is refused.  A bracket that does not fit
 * ends in failed() with its message followed by " (configuration C of FILE,
 * N beads, bracket S..E)"; a bad previous-search line with " (configuration
 * C, file PREV)". */
void set_search_brackets_ring(param_t *param, int cnt, int arc_len);
void set_search_brackets_linear(param_t *param, int cnt, int arc_len);
/* 1 when the current configuration has a bracket (-F, -T or from -P). */
int bracket_given(const param_t *param);

#endif
