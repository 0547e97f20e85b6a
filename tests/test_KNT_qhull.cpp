/* KNT_qhull: the hull service's set-up and buffer, facet distances on a cube. */
#include <gtest/gtest.h>

#include "as_program.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include "libqhull/qhull_a.h"
}

#include "KNT_qhull.h"

namespace {

/* Builds the hull of pts in the service's buffer, as the closures do. */
int build_hull(const std::vector<std::array<double, 3>> &pts) {
  for (size_t i = 0; i < pts.size(); i++)
    for (int k = 0; k < 3; k++) qhull_buffer[3 * i + k] = pts[i][k];
  FILE *devnull = fopen("/dev/null", "w");
  int rc = qh_new_qhull(3, (int)pts.size(), qhull_buffer, (boolT)qhull_ismalloc, qhull_flags,
                        devnull, stderr);
  fclose(devnull);
  return rc;
}

/* Cube of edge 2 about the origin, plus its centre. */
std::vector<std::array<double, 3>> cube_with_centre() {
  std::vector<std::array<double, 3>> p;
  for (int i = 0; i < 8; i++)
    p.push_back({(i & 1) ? 1.0 : -1.0, (i & 2) ? 1.0 : -1.0, (i & 4) ? 1.0 : -1.0});
  p.push_back({0.0, 0.0, 0.0});
  return p;
}

class QhullCube : public ::testing::Test {
 protected:
  void SetUp() override {
    qhull_init(3 * 9);
    ASSERT_EQ(build_hull(cube_with_centre()), 0);
  }
  void TearDown() override { qhull_terminate(); }
};

} // namespace

TEST(KNT_qhull, InitSetsCommandAndKeepsFirstSize) {
  ASSERT_EQ(qhull_is_init, 0);
  qhull_init(30);
  EXPECT_EQ(qhull_is_init, 1);
  EXPECT_STREQ(qhull_flags, "qhull Qt Fa");
  EXPECT_EQ(qhull_ismalloc, 0u);
  EXPECT_EQ(qhull_buffer_capacity(), 30);
  double *first = qhull_buffer;
  qhull_init(300);
  EXPECT_EQ(qhull_buffer_capacity(), 30);
  EXPECT_EQ(qhull_buffer, first);
  qhull_terminate();
  EXPECT_EQ(qhull_is_init, 0);
  EXPECT_EQ(qhull_buffer, nullptr);
  EXPECT_EQ(qhull_buffer_capacity(), 0);
}

TEST(KNT_qhull, ResizeAndReserve) {
  qhull_init(12);
  qhull_buffer_reserve(9); // smaller: kept
  EXPECT_EQ(qhull_buffer_capacity(), 12);
  qhull_buffer_reserve(33);
  EXPECT_EQ(qhull_buffer_capacity(), 33);
  qhull_buffer_resize(6);
  EXPECT_EQ(qhull_buffer_capacity(), 6);
  qhull_terminate();
}

TEST(KNT_qhull, TerminateAndFreeWithoutHullAreSilent) {
  testing::internal::CaptureStderr();
  qhull_terminate(); // not initialised: nothing
  qhull_free_mem();  // no hull built
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(qhull_is_init, 0);
  EXPECT_EQ(qhull_curlong, 0);
  EXPECT_EQ(qhull_totlong, 0);
}

TEST(KNT_qhullDeath, ResizeWhenNotInitialised) {
  EXPECT_DEATH(torvex_test::as_program([&] { qhull_buffer_resize(10); }),
               " Trying to reallocate qhull buffer vector when qhull is not initialized!");
}

TEST_F(QhullCube, CentreIsOneFromEveryFaceAlongAnAxis) {
  double p[3] = {0.0, 0.0, 0.0}, dir[3];
  EXPECT_DOUBLE_EQ(qhull_dist_facet(p, dir), 1.0);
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
  EXPECT_EQ(qhull_dist_facet(p, dir), 0.0);
  EXPECT_EQ(dir[0], 0.0);
  EXPECT_EQ(dir[1], 0.0);
  EXPECT_EQ(dir[2], 0.0);
}

TEST_F(QhullCube, PointOutsideOneFaceIsMeasuredAgainstTheOthers) {
  // Outside the x = 1 face (two triangles) by 0.5; nearest other face y = 1.
  double p[3] = {1.5, 0.2, 0.1}, dir[3];
  testing::internal::CaptureStderr();
  double d = qhull_dist_facet(p, dir);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NEAR(d, 0.8, 1e-12);
  EXPECT_NEAR(dir[1], 1.0, 1e-12);
  EXPECT_EQ(err,
            "positive distance from hull!   0.50000000\n"
            "positive distance from hull!   0.50000000\n");
}

TEST_F(QhullCube, ReleaseLeavesNoLongMemory) {
  double p[3] = {0.2, 0.1, -0.3}, dir[3];
  qhull_dist_facet(p, dir); // makes a projection in Qhull memory
  testing::internal::CaptureStderr();
  qhull_free_mem();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(qhull_curlong, 0);
  EXPECT_EQ(qhull_totlong, 0);
  EXPECT_EQ(qhull_is_init, 1); // buffer kept for the next hull
  ASSERT_EQ(build_hull(cube_with_centre()), 0);
}
