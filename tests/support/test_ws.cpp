/* test_ws: the unit tests' workspace. */
#include "test_ws.h"

KNT_ws *test_ws() {
  static KNTWS_ptr w(KNTWS_alloc(KNTWS_DEFAULT_MEMLEN, 0));
  return w.get();
}

// Changes the one shared workspace in place, so these settings also reach later users of test_ws.
KNT_ws *test_fresh_ws(KNTID_ws_var v) {
  KNT_ws *w = test_ws();
  KNTID_unset_target_knot(w->id);
  KNTID_set_max_crossings(w->id, v.max_crossings);
  return w;
}
