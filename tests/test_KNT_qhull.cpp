/* KNT_qhull: a hull handle's buffer, facet distances on a cube, handles side by side. */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "KNT_qhull.h"

namespace {

/* Builds the hull of pts in h's buffer, as the closures do. */
int build_hull(KNTQ_hull *h, const std::vector<std::array<double, 3>> &pts) {
  KNTQ_reserve(h, 3 * (int)pts.size());
  for (size_t i = 0; i < pts.size(); i++)
    for (int k = 0; k < 3; k++) KNTQ_buffer(h)[3 * i + k] = pts[i][k];
  return KNTQ_build(h, (int)pts.size(), "test hull");
}

/* Cube of edge 2 about the origin, plus its centre. */
std::vector<std::array<double, 3>> cube_with_centre(double scale = 1.0) {
  std::vector<std::array<double, 3>> p;
  for (int i = 0; i < 8; i++)
    p.push_back({(i & 1) ? scale : -scale, (i & 2) ? scale : -scale, (i & 4) ? scale : -scale});
  p.push_back({0.0, 0.0, 0.0});
  return p;
}

class QhullCube : public ::testing::Test {
 protected:
  KNTQ_hull *h = nullptr;
  void SetUp() override {
    h = KNTQ_alloc();
    ASSERT_EQ(build_hull(h, cube_with_centre()), KNTQ_OK);
  }
  void TearDown() override { KNTQ_free(h); }
};

} // namespace

TEST(KNT_qhull, ReserveOnlyGrows) {
  KNTQ_hull *h = KNTQ_alloc();
  EXPECT_EQ(KNTQ_capacity(h), 0);
  KNTQ_reserve(h, 33);
  EXPECT_EQ(KNTQ_capacity(h), 33);
  KNTQ_reserve(h, 9); // smaller: kept
  EXPECT_EQ(KNTQ_capacity(h), 33);
  KNTQ_release(h); // no hull built: nothing
  KNTQ_free(h);
  KNTQ_free(nullptr);
}

TEST(KNT_qhull, FlatPointsAreAVerdictNotAFailure) {
  KNTQ_hull *h = KNTQ_alloc();
  std::vector<std::array<double, 3>> square = {
      {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0}};
  testing::internal::CaptureStderr();
  EXPECT_EQ(build_hull(h, square), KNTQ_FLAT);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(build_hull(h, cube_with_centre()), KNTQ_OK); // the handle goes on
  KNTQ_free(h);
}

/* Handles on several threads at once each see their own hull. */
TEST(KNT_qhull, HandlesOnThreadsAreIndependent) {
  std::vector<double> depth(8, -1.0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; t++)
    threads.emplace_back([t, &depth] {
      KNTQ_hull *h = KNTQ_alloc();
      double p[3] = {0.0, 0.0, 0.0}, dir[3];
      for (int round = 0; round < 200; round++) {
        build_hull(h, cube_with_centre(1.0 + t));
        depth[t] = KNTQ_dist_facet(h, p, dir);
        KNTQ_release(h);
      }
      KNTQ_free(h);
    });
  for (std::thread &th : threads) th.join();
  for (int t = 0; t < 8; t++) EXPECT_DOUBLE_EQ(depth[t], 1.0 + t);
}

TEST_F(QhullCube, CentreIsOneFromEveryFaceAlongAnAxis) {
  double p[3] = {0.0, 0.0, 0.0}, dir[3];
  EXPECT_DOUBLE_EQ(KNTQ_dist_facet(h, p, dir), 1.0);
  EXPECT_NEAR(std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]), 1.0, 1e-12);
  int axis = 0;
  for (int k = 1; k < 3; k++)
    if (std::fabs(dir[k]) > std::fabs(dir[axis])) axis = k;
  EXPECT_NEAR(std::fabs(dir[axis]), 1.0, 1e-12);
  for (int k = 0; k < 3; k++) {
    if (k != axis) {
      EXPECT_NEAR(dir[k], 0.0, 1e-12);
    }
  }
}

TEST_F(QhullCube, HullVertexHasZeroDepthAndNoDirection) {
  double p[3] = {1.0, -1.0, 1.0}, dir[3] = {5.0, 5.0, 5.0};
  EXPECT_EQ(KNTQ_dist_facet(h, p, dir), 0.0);
  EXPECT_EQ(dir[0], 0.0);
  EXPECT_EQ(dir[1], 0.0);
  EXPECT_EQ(dir[2], 0.0);
}

TEST_F(QhullCube, PointOutsideOneFaceIsMeasuredAgainstTheOthers) {
  // Outside the x = 1 face (two triangles) by 0.5; nearest other face y = 1.
  double p[3] = {1.5, 0.2, 0.1}, dir[3];
  testing::internal::CaptureStderr();
  double d = KNTQ_dist_facet(h, p, dir);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); /* counted, not printed */
  EXPECT_NEAR(d, 0.8, 1e-12);
  EXPECT_NEAR(dir[1], 1.0, 1e-12);
  EXPECT_EQ(KNTQ_take_outside_count(h), 2); /* the two triangles of the face */
  EXPECT_EQ(KNTQ_take_outside_count(h), 0);
}

TEST_F(QhullCube, ReleaseLeavesNoLongMemory) {
  double p[3] = {0.2, 0.1, -0.3}, dir[3];
  KNTQ_dist_facet(h, p, dir); // makes a projection in Qhull memory
  testing::internal::CaptureStderr();
  KNTQ_release(h);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(build_hull(h, cube_with_centre()), KNTQ_OK); // buffer kept for the next hull
}
