/* KNT_linktable: lookup of two-component links by their pair of HOMFLY-PT
 * polynomials. */
#include "KNT_linktable.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "messages.h"

namespace {

// Terms are written in stored order, so equal polynomials share a key only if their terms are
// ordered alike; a term with eu 1, ew -1, c 2 becomes "1:-1:2;".
std::string key_of(const KNTHF_poly &p) {
  std::string k;
  for (const KNTHF_term &t : p)
    k += std::to_string(t.eu) + ':' + std::to_string(t.ew) + ':' + std::to_string(t.c) + ';';
  return k;
}

/* The unordered pair of the two orientations' polynomials, taken as it is
 * or mirrored, whichever key is smaller: one key per unoriented link up to
 * mirror image. */
std::string pair_key(const KNTHF_poly &p, const KNTHF_poly &q) {
  std::string a = key_of(p), b = key_of(q);
  // Both polynomials are mirrored together, never one alone, since a mirrored link mirrors both of
  // its orientations.
  std::string ma = key_of(KNTHF_mirror(p)), mb = key_of(KNTHF_mirror(q));
  if (b < a) std::swap(a, b);
  if (mb < ma) std::swap(ma, mb);
  return std::min(a + '|' + b, ma + '|' + mb);
}

struct Index {
  std::map<std::string, std::vector<int>> by_pair;
  std::set<std::string> polys;
  Index() {
    for (int r = 0; r < KNTLT_ROWS; r++) {
      const KNTHF_poly p = KNTLT_poly(r, 0), q = KNTLT_poly(r, 1);
      // Rows go in ascending, so links sharing a key stay in table order.
      by_pair[pair_key(p, q)].push_back(r);
      // Storing the mirror images too lets KNTLT_has_poly look up p without mirroring it.
      for (const KNTHF_poly &x : {p, q, KNTHF_mirror(p), KNTHF_mirror(q)}) polys.insert(key_of(x));
    }
  }
};

const Index &table_index() {
  // Initialisation of a function-local static runs once even when several threads call first.
  static const Index i;
  return i;
}

} // namespace

const char *KNTLT_name(int r) {
  if (r < 0 || r >= KNTLT_ROWS) failed("link table row out of range");
  return KNTLT_row_name[r];
}

KNTHF_poly KNTLT_poly(int r, int orientation) {
  if (r < 0 || r >= KNTLT_ROWS || orientation < 0 || orientation > 1)
    failed("link table row out of range");
  KNTHF_poly p;
  // Row 913 with orientation 1 gives k = 1827 and reads start[1828], the table's extra closing
  // entry.
  const int k = 2 * r + orientation;
  for (int t = KNTLT_term_start[k]; t < KNTLT_term_start[k + 1]; t++)
    p.push_back({KNTLT_terms[t][0], KNTLT_terms[t][1], KNTLT_terms[t][2]});
  return p;
}

bool KNTLT_has_poly(const KNTHF_poly &p) { return table_index().polys.count(key_of(p)) > 0; }

KNTLT_names KNTLT_names_of(const KNTHF_poly &p, const KNTHF_poly &p_reversed) {
  KNTLT_names n;
  const auto it = table_index().by_pair.find(pair_key(p, p_reversed));
  if (it == table_index().by_pair.end()) return n;
  // The post-increment yields 0 for the first match, so no '|' leads the list.
  for (int r : it->second) n.names += (n.matches++ ? "|" : "") + std::string(KNTLT_row_name[r]);
  return n;
}
