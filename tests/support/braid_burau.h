/* Exact reference for braid closures: the Alexander polynomial from the
 * reduced Burau representation, in integer polynomial arithmetic.
 *
 * A braid word on n strands lists generators +-i (1 <= i < n); +i is sigma_i,
 * -i its inverse. Delta(t) is det(I - B_red(t)) (1 - t) / (1 - t^n), up to a
 * unit +-t^k; the division is done exactly on polynomials, so even strand
 * counts (where 1 + t + ... + t^(n-1) vanishes at t = -1) need no limit. */
#ifndef TORVEX_TEST_BRAID_BURAU_H
#define TORVEX_TEST_BRAID_BURAU_H

#include <string>
#include <vector>

typedef std::vector<int> braid_word;

/* True when every letter is a valid generator and the closure has one
 * component (the permutation of the word is a single n-cycle). */
bool braid_is_knot(int n, const braid_word &w);

/* The word as text, e.g. "s1 s1 S2" (capital S for an inverse). */
std::string braid_word_text(const braid_word &w);

struct braid_ref {
  bool ok;                      /* exact division held, Delta(1) = +-1, values fit long long */
  long long det_m1;             /* |Delta(-1)| */
  long long det_m2_odd;         /* odd part of |Delta(-2)| */
  std::vector<long long> delta; /* coefficients of Delta, lowest first, t^k removed */
  std::string why;              /* reason when !ok */
};

/* Reference values of the closure of w on n strands (n >= 2). */
braid_ref braid_reference(int n, const braid_word &w);

#endif
