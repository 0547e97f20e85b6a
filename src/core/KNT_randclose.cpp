/* KNT_randclose: knot types of an open chain over random closures. */
#include "KNT_randclose.h"

#include <algorithm>
#include <cstdio>

#include "KNT_closures.h"
#include "KNT_identify.h"
#include "KNT_ws.h"

namespace {

// Both determinants count as well as k_id, so two types outside the table that share a k_id still
// get separate shares.
bool same_type(KNTid a, KNTid b) {
  return a.k_id == b.k_id && a.Adets[0] == b.Adets[0] && a.Adets[1] == b.Adets[1];
}

/* Table rows first in table order, then the rest by determinants, the
 * unidentifiable last. */
bool type_before(KNTid a, KNTid b) {
  // Any negative k_id other than KNTID_NOT_IDENTIFIABLE gets rank 1, between the table rows and
  // the unidentifiable.
  auto rank = [](KNTid x) { return x.k_id >= 0 ? 0 : (x.k_id == KNTID_NOT_IDENTIFIABLE ? 2 : 1); };
  if (rank(a) != rank(b)) return rank(a) < rank(b);
  if (a.k_id != b.k_id) return a.k_id < b.k_id;
  if (a.Adets[0] != b.Adets[0]) return a.Adets[0] < b.Adets[0];
  return a.Adets[1] < b.Adets[1];
}

void add(KNTSP_spectrum *s, KNTid id) {
  for (KNTSP_share &x : s->shares)
    if (same_type(x.id, id)) {
      x.count++;
      return;
    }
  s->shares.push_back({id, 1});
}

/* The two largest counts. */
void leading(const KNTSP_spectrum &s, int *lead, int *second) {
  *lead = *second = 0;
  // The shares are still in order of first appearance here, so all are scanned. Counts 5 and 5
  // give lead = second = 5, which keeps a tie from looking settled.
  for (const KNTSP_share &x : s.shares)
    if (x.count > *lead) {
      *second = *lead;
      *lead = x.count;
    } else if (x.count > *second) {
      *second = x.count;
    }
}

} // namespace

bool KNTSP_may_stop(int stop, int n, int k, int lead, int second) {
  if (k >= n) return true;
  if (stop == KNTSP_ALL) return false;
  /* The leader cannot be caught, and its holding half or not is settled. */
  const long long left = n - k, L = lead;
  // The lead must be strict, since a final tie would be decided by type_before. With n = 100, k =
  // 70, lead 50 and second 15, 30 closures are left: 50 > 45 and 2 * 50 >= 100, so it stops.
  if (L > second + left && (2 * L >= n || 2 * (L + left) < n)) return true;
  if (stop != KNTSP_CONFIDENT || k < KNTSP_CONFIDENT_MIN) return false;
  const long long gap = 2 * L - k;
  // Squaring covers leaders above and below half alike. At k = 10, lead 9 gives 8 * 8 = 64 > 40
  // and stops; lead 8 gives 36 and goes on.
  return gap * gap > 4LL * k;
}

KNTSP_spectrum KNTSP_closures(KNT_ws *w, KNTarc *chain, int start, int end, int n, int stop) {
  KNTSP_spectrum s;
  for (int k = 1; k <= n; k++) {
    // Polled while no loop is held, so a cancellation thrown here leaves no arc unfreed.
    KNTWS_check(w);
    KNTarc loop = KNTCsphere_close_subchain(w, chain, start, end);
    const KNTid id = KNTID_identify_knot(&loop, w->id);
    KNTfree_arc(&loop);
    add(&s, id);
    // Updated every round, so that after an early break the shares are still divided by the
    // closures really made.
    s.closures = k;
    if (stop == KNTSP_ALL) continue;
    int lead, second;
    leading(s, &lead, &second);
    if (KNTSP_may_stop(stop, n, k, lead, second)) break;
  }
  // KNTSP_dominant and KNTSP_probability read only the front share and rely on this order.
  std::stable_sort(s.shares.begin(), s.shares.end(),
                   [](const KNTSP_share &a, const KNTSP_share &b) {
                     return a.count != b.count ? a.count > b.count : type_before(a.id, b.id);
                   });
  return s;
}

KNTSP_spectrum KNTSP_single(KNTid id) {
  KNTSP_spectrum s;
  s.closures = 1;
  s.shares.push_back({id, 1});
  return s;
}

KNTid KNTSP_dominant(const KNTSP_spectrum &s) {
  return s.shares.empty() ? KNTid_DEFAULT : s.shares.front().id;
}

double KNTSP_probability(const KNTSP_spectrum &s) {
  return s.shares.empty() || s.closures <= 0
             ? 0.0
             : static_cast<double>(s.shares.front().count) / s.closures;
}

std::string KNTSP_fraction_text(double p) {
  char text[32];
  snprintf(text, sizeof text, "%.4g", p);
  return text;
}

std::string KNTSP_text(const KNTSP_spectrum &s, int rule) {
  std::string out;
  char name[64];
  for (const KNTSP_share &x : s.shares) {
    KNTID_get_rolfsen(name, sizeof name, KNTID_named(x.id, rule));
    if (!out.empty()) out += "|";
    out += name;
    out += ":" + KNTSP_fraction_text(static_cast<double>(x.count) / s.closures);
  }
  return out;
}
