/* KNT_randclose: the knot type of an open (sub)chain as a distribution over
 * random closures (--closures random:N).
 *
 * A chain that is not closed has no knot type of its own; each closure
 * gives it one. KNTSP_closures closes the sub-chain start..end N times with
 * the sphere closure (KNTCsphere_close_subchain: two uniform points on a
 * large sphere about it, joined to its ends and to each other over the
 * sphere) and identifies every loop as the searches identify theirs (a
 * target knot set in the workspace names the loops that share its
 * determinants). The spectrum counts the types; its first share is the
 * dominant type.
 *
 * A stop rule may end the closing early, once what all n would say about
 * the dominant type is settled (docs/closures.md); the spectrum is then
 * that of the closures made (closures < n). KNTSP_DECIDED is exact: the
 * dominant type, and whether it holds at least half of the closures, are
 * those of all n. KNTSP_CONFIDENT stops sooner, on a test: after at least
 * KNTSP_CONFIDENT_MIN closures, once the score (Wilson) interval of the
 * leading share at z = 2 lies wholly above or wholly below 1/2, that is
 * (2 L - k)^2 > 4 k for L of k closures (or as KNTSP_DECIDED).
 *
 * Reproducibility: every draw comes from w->rng in order (four per closure
 * and those of the identification), so the caller who seeds it from a
 * stream of its own gets a spectrum that depends on the chain and that
 * stream alone. The closures of one sub-chain are drawn in order on the
 * calling thread.
 *
 * Ownership: values. Failures: as the closures and identification
 * (failed(), torvex::Cancelled from w's flag, polled per closure). */
#ifndef TORVEX_KNT_RANDCLOSE_H
#define TORVEX_KNT_RANDCLOSE_H

#include <string>
#include <vector>

#include "KNT_arc.h"

struct KNT_ws;

struct KNTSP_share {
  KNTid id;
  int count;
};

/* Shares most frequent first; ties: table rows in table order, then the
 * types outside the table by their determinants, the unidentifiable last. */
struct KNTSP_spectrum {
  int closures = 0; /* made */
  std::vector<KNTSP_share> shares;
};

/* When a sub-chain's closing may stop before n closures. */
enum KNTSP_stop { KNTSP_ALL = 0, KNTSP_DECIDED = 1, KNTSP_CONFIDENT = 2 };
#define KNTSP_CONFIDENT_MIN 10

/* Sub-chain start..end (start < end, beads of chain) closed n >= 1 times,
 * or fewer as stop allows. */
KNTSP_spectrum KNTSP_closures(KNT_ws *w, KNTarc *chain, int start, int end, int n,
                              int stop = KNTSP_ALL);
/* May the closing stop after k of n closures whose two most frequent types
 * have lead and second of them? */
bool KNTSP_may_stop(int stop, int n, int k, int lead, int second);
/* A closed chain: its one type, all of it. */
KNTSP_spectrum KNTSP_single(KNTid id);
/* The dominant type and its probability (KNTid_DEFAULT and 0 when empty). */
KNTid KNTSP_dominant(const KNTSP_spectrum &s);
double KNTSP_probability(const KNTSP_spectrum &s);
/* A probability as the tables write it: at most 4 significant digits
 * ("0.68", "1"). */
std::string KNTSP_fraction_text(double p);
/* "3_1:0.68|UN:0.32": names as rule names them (KNTID_named), fractions as
 * KNTSP_fraction_text. */
std::string KNTSP_text(const KNTSP_spectrum &s, int rule);

#endif
