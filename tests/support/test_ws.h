/* test_ws: the workspace the unit tests compute with: one for the test
 * process's main thread, drawing as the tests expect the programs to. */
#ifndef TORVEX_TEST_WS_H
#define TORVEX_TEST_WS_H

#include "KNT_identify.h"
#include "KNT_ws.h"
#include "prng.h"

/* The tests' workspace (made on first use, never released) and its parts. */
KNT_ws *test_ws();
inline prng *test_rng() { return &test_ws()->rng; }
inline KNTID_wspace *test_id_ws() { return test_ws()->id; }

/* test_ws as a search test starts with it: no target knot, the crossing
 * budget of v (the sizes a test once gave its own workspace). */
KNT_ws *test_fresh_ws(KNTID_ws_var v);

/* The generator of test_ws: seeding and draws. */
inline void test_seed(int seed) { prng_seed(test_rng(), seed); }
inline float test_real1() { return prng_real1(test_rng()); }
inline double test_double1() { return prng_double1(test_rng()); }
inline double test_double2() { return prng_double2(test_rng()); }
inline int test_int(int n) { return prng_int(test_rng(), n); }
inline prng test_state() { return *test_rng(); }

#endif
