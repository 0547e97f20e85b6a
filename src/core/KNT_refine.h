/* KNT_refine: bead-exact ends for the knotted arcs a search reported.
 *
 * The searches choose arc ends among the beads that survived rectification,
 * which depends on the random draws. Refinement moves each end of a
 * reported arc along the unrectified chain, one bead at a time, while the
 * arc keeps the search's knot type (closed and identified as the searches
 * do, through the knot-type cache of the chain) and, for schemes with the
 * complement rule, its complement stays unknotted. It then tries moving
 * each end outward by up to the largest rectification gap and back in, and
 * stops at a local minimum of the length. Which local minimum depends on
 * the arc the search found, so the arc is then settled: the shortest arc
 * that keeps the rule among all arcs with both ends within KNTRF_WINDOW
 * beads of its ends (ties: the lowest start bead) replaces it, until it
 * stays. Seeds whose local minima lie within the window of one shortest
 * arc settle on it, wherever their searches started. An arc only ever gets
 * shorter; one that cannot move keeps its ends. The local moves close and
 * identify arcs from the workspace's generator; the settling closes each
 * arc it has to from the arc's own stream (the same for every seed) and
 * leaves the generator as it found it.
 *
 * Ownership: the records stay on the chain's result list; records that
 * refine to the ends of an earlier record of the same scheme are removed.
 * Failures end in failed(), as the closures and identifications do. */
#ifndef TORVEX_KNT_REFINE_H
#define TORVEX_KNT_REFINE_H

#include "KNT_arc.h"

#include "KNT_closures.h"

struct KNT_ws;

/* Beads each end of a refined arc may move in the settling step. */
#define KNTRF_WINDOW 4
/* Base of the settling step's arc streams: fixed, so the seed plays no part. */
#define KNTRF_STREAMS 0x7e5e771e

/* Refines the records of arc_type arc_id behind knt_ptr (the chain the
 * search ran on; their start and end are beads of knt_ptr). knt_rect is
 * the rectified chain the search used, st_p, end_p its brackets in knt_rect
 * positions (-2: none); an arc that lies in the bracket stays in it.
 * complement: the arc qualifies only while its complement is unknotted
 * (bottom-up and top-down schemes). Call right after the search, with the
 * target it installed still in w. */
void KNTRF_refine_arcs(KNT_ws *w, KNTarc *knt_ptr, const KNTarc *knt_rect, char arc_id,
                       bool complement, int st_p, int end_p, KNTC_fnc close_subchain);

#endif
