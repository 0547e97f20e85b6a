/* --invariant homfly through the library API: exact types and handedness of
 * chains and of their reported arcs; the default results unchanged. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "braid_polygon.h"
#include "curves.h"
#include "torvex/torvex.h"

namespace {

torvex::Chain chain_of(const curve_pts &pts, bool ring = true) {
  torvex::Chain c;
  c.ring = ring;
  for (const auto &p : pts) c.xyz.insert(c.xyz.end(), p.begin(), p.end());
  return c;
}

torvex::Chain mirrored(torvex::Chain c) {
  for (size_t i = 2; i < c.xyz.size(); i += 3) c.xyz[i] = -c.xyz[i];
  return c;
}

torvex::Settings homfly(int seed = 1) {
  torvex::Settings s;
  s.seed = seed;
  s.invariant = torvex::Invariant::Homfly;
  return s;
}

} // namespace

/* The specified name stays; exact and chirality tell what the determinants
 * cannot, for many seeds (each a random rotation), and mirroring flips the
 * handedness. */
TEST(ApiInvariant, ExactTypesAndHandedness) {
  const struct {
    const char *what;
    curve_pts pts;
    const char *name, *exact, *chirality, *mirror_chirality;
  } cases[] = {
      {"trefoil", braid_polygon(2, braid_letters("AAA"), 8), "3_1", "3_1", "+", "-"},
      {"figure-eight", braid_polygon(3, braid_letters("AbAb"), 8), "4_1", "4_1", "a", "a"},
      {"granny", braid_sum_polygon("AAA", 2, "AAA", 2, 8, 0.02, 1.0), "8_20", "3_1#3_1", "+", "-"},
      {"square", braid_sum_polygon("AAA", 2, "aaa", 2, 8, 0.02, 1.0), "8_20", "3_1#-3_1", "a", "a"},
      {"8_20", braid_polygon(3, {1, 1, 1, -2, -1, -1, -1, -2}, 8), "8_20", "8_20", nullptr,
       nullptr},
      {"6_1", braid_polygon(4, {1, 1, 2, -1, -3, 2, -3}, 8), "6_1", "6_1", nullptr, nullptr},
  };
  for (const auto &c : cases)
    for (int seed : {1, 2, 3, 7}) {
      SCOPED_TRACE(std::string(c.what) + " seed " + std::to_string(seed));
      const torvex::Chain ring = chain_of(c.pts);
      const torvex::Knot k = torvex::identify(ring, homfly(seed));
      EXPECT_EQ(k.name, c.name);
      EXPECT_EQ(k.exact, c.exact);
      EXPECT_EQ(k.exact_status, "ok");
      const torvex::Knot m = torvex::identify(mirrored(ring), homfly(seed));
      EXPECT_EQ(m.name, c.name); /* the specified name does not see the mirror */
      if (c.chirality) {
        EXPECT_EQ(k.chirality, c.chirality);
        EXPECT_EQ(m.chirality, c.mirror_chirality);
      } else {
        EXPECT_NE(k.chirality, "");
        EXPECT_EQ(k.chirality == "a", m.chirality == "a");
      }
    }
}

/* The searches report the same arcs with and without the invariant, each
 * arc with its exact type; without it nothing is set. */
TEST(ApiInvariant, ArcsKeepTheirPlacesAndGainTheirExactType) {
  const torvex::Chain ring = chain_of(curve_rotated(curve_torus(2, 3, 200), 4));
  torvex::Settings plain;
  plain.searches = {torvex::Search::BU, torvex::Search::TD};
  torvex::Settings with = plain;
  with.invariant = torvex::Invariant::Homfly;
  const torvex::Result a = torvex::locate(ring, plain), b = torvex::locate(ring, with);
  EXPECT_EQ(a.knot.exact, "");
  EXPECT_EQ(b.knot.exact, "3_1");
  ASSERT_EQ(a.searches.size(), b.searches.size());
  for (size_t i = 0; i < a.searches.size(); i++) {
    ASSERT_EQ(a.searches[i].arcs.size(), b.searches[i].arcs.size());
    ASSERT_FALSE(b.searches[i].arcs.empty());
    for (size_t k = 0; k < a.searches[i].arcs.size(); k++) {
      EXPECT_EQ(a.searches[i].arcs[k].start, b.searches[i].arcs[k].start);
      EXPECT_EQ(a.searches[i].arcs[k].end, b.searches[i].arcs[k].end);
      EXPECT_EQ(b.searches[i].arcs[k].knot.exact, "3_1");
      EXPECT_EQ(b.searches[i].arcs[k].knot.chirality, b.knot.chirality);
    }
  }
}
