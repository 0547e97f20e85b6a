/* Vector, segment and triangle geometry on doubles. */
#include "my_geom.h"

#include <cmath>

// c[0] is stored before a[0] and b[0] are read for the other two components, so c needs storage of
// its own. The result is right-handed: (1,0,0) x (0,1,0) gives (0,0,1).
void vecprod_d(const double *a, const double *b, double *c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

double scal_d(const double *a, const double *b, int dim) {
  double s = 0.0;
  for (int i = 0; i < dim; ++i) s += a[i] * b[i];
  return s;
}

double norm_d(const double *a, int dim) { return sqrt(scal_d(a, a, dim)); }

void normalize_d(double *a, int dim) {
  double n = norm_d(a, dim);
  if (n == 0.0) return; /* a zero vector has no direction: left unchanged */
  for (int i = 0; i < dim; ++i) a[i] /= n;
}

double dist_d(const double *a, const double *b, int /*dim*/) {
  double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return sqrt(dx * dx + dy * dy + dz * dz);
}

// Reads exactly dim entries of each vector, where dist_d reads three whatever it is given; dim <=
// 0 gives 0.
double dist_dGEN(const double *a, const double *b, int dim) {
  double s = 0.0;
  for (int i = 0; i < dim; ++i) {
    double d = a[i] - b[i];
    s += d * d;
  }
  return sqrt(s);
}

namespace {

double clamp01(double m) { return m < 0.0 ? 0.0 : (m > 1.0 ? 1.0 : m); }

} // namespace

// Finds the parameters at which the two infinite lines come closest, then clamps them to the
// segments. With p0 = (0,0,0), p1 = (2,0,0), p2 = (1,-1,1), p3 = (1,1,1), den is 16, mua = 8/16 =
// 0.5 and mub = 2/4 = 0.5; the points (1,0,0) and (1,0,1) lie 1 apart.
double dist_segments(const double *p0, const double *p1, const double *p2, const double *p3) {
  double d10[3], d02[3], d32[3];
  for (int i = 0; i < 3; ++i) {
    d10[i] = p1[i] - p0[i];
    d02[i] = p0[i] - p2[i];
    d32[i] = p3[i] - p2[i];
  }
  double d0232 = scal_d(d02, d32, 3), d3210 = scal_d(d32, d10, 3), d0210 = scal_d(d02, d10, 3);
  double d3232 = scal_d(d32, d32, 3), d1010 = scal_d(d10, d10, 3);

  /* Degenerate cases (zero denominators) fall back to defined parameters:
   * parallel segments or a point p0-p1 take mua = 0 (p0, then its projection
   * on p2-p3); a point p2-p3 takes mub = 0 and mua = the projection of p2 on
   * p0-p1 (0 when both are points). */
  double den = d1010 * d3232 - d3210 * d3210;
  // den equals |d10|^2 |d32|^2 times the squared sine of the angle between the segments, so it
  // vanishes for parallel directions and for a segment of zero length.
  double mua;
  if (den != 0.0)
    mua = (d0232 * d3210 - d0210 * d3232) / den;
  else if (d3232 == 0.0 && d1010 != 0.0)
    mua = -d0210 / d1010;
  else
    mua = 0.0;
  // Uses mua as it was before clamping; the clamps below act on finished values, and neither
  // parameter is recomputed afterwards.
  double mub = (d3232 != 0.0) ? (d0232 + d3210 * mua) / d3232 : 0.0;

  mua = clamp01(mua);
  mub = clamp01(mub);
  double d[3];
  for (int i = 0; i < 3; ++i) d[i] = (p0[i] + mua * d10[i]) - (p2[i] + mub * d32[i]);
  return norm_d(d, 3);
}

// Solves the 2x2 normal equations for vp = bx*v1 + by*v2, so a point off the plane gets the
// coordinates of its projection. With pb at the origin, pa = (2,0,0), pc = (0,4,0) and x =
// (1,1,0), D is 64, bx = 32/64 = 0.5 and by = 16/64 = 0.25; the remaining 0.25 is the weight of
// pb.
void barycentric_d(const double *x, const double *pa, const double *pb, const double *pc,
                   double *bx, double *by) {
  double v1[3], v2[3], vp[3];
  for (int d = 0; d < 3; d++) {
    v1[d] = pa[d] - pb[d];
    v2[d] = pc[d] - pb[d];
    vp[d] = x[d] - pb[d];
  }
  const double s11 = scal_d(v1, v1, 3), s22 = scal_d(v2, v2, 3), s12 = scal_d(v1, v2, 3);
  const double sp1 = scal_d(vp, v1, 3), sp2 = scal_d(vp, v2, 3);
  // The squared length of v1 x v2, that is, four times the squared area of the triangle.
  const double D = s11 * s22 - s12 * s12;
  *bx = (s22 * sp1 - s12 * sp2) / D;
  *by = (s11 * sp2 - s12 * sp1) / D;
}

namespace {

/* Shared by both variants: plane crossing along the segment, then
 * barycentric position from pb along pa-pb and pc-pb. */
int crossing_inside(const double *p1, const double *p2, const double *pa, const double *pb,
                    const double *pc, const double *n, double denom, double *p) {
  double bond[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  // The length of n cancels because denom is n times bond with the same n, so callers may pass a
  // unit normal or a raw one. For n = (0,0,1), a plane at z = 0 and a segment from z = -1 to z =
  // 3, mu = 1/4.
  double mu = -(scal_d(n, p1, 3) - scal_d(n, pa, 3)) / denom;
  // The slack is relative to the segment's length: a crossing up to 1e-4 of that length beyond
  // either end still counts. A refusal here leaves p unwritten.
  if (mu < -1e-4 || mu > 1.0001) return 0;

  for (int i = 0; i < 3; ++i) p[i] = p1[i] + mu * bond[i];

  double x, y;
  barycentric_d(p, pa, pb, pc, &x, &y);
  // Edges and corners count as inside, with a slack of 1e-4 in barycentric units; p already holds
  // the crossing even when these tests return 0.
  if (x < -1e-4) return 0;
  if (y < -1e-4) return 0;
  return (x + y <= 1.0001) ? 1 : 0;
}

} // namespace

int LineFacet(const double *p1, const double *p2, const double *pa, const double *pb,
              const double *pc, double *p) {
  double v1[3], v2[3], n[3], r1[3], r2[3], bond[3];
  for (int i = 0; i < 3; ++i) {
    v1[i] = pa[i] - pb[i];
    v2[i] = pc[i] - pb[i];
    r1[i] = p1[i] - pb[i];
    r2[i] = p2[i] - pb[i];
    bond[i] = p2[i] - p1[i];
  }
  vecprod_d(v1, v2, n);
  // A positive product means both ends lie strictly on the same side of the plane. An end lying in
  // the plane gives 0 and goes on to the crossing test. Only the sign matters, so n need not be
  // normalized.
  if (scal_d(n, r1, 3) * scal_d(n, r2, 3) > 0.0) return 0;
  double denom = scal_d(n, bond, 3);
  // n has twice the triangle's area as its length, so this limit depends on the triangle's size as
  // well as on the segment. A zero normal also leaves here, before any division.
  if (fabs(denom) < 1e-12) return 0;
  return crossing_inside(p1, p2, pa, pb, pc, n, denom, p);
}

// Without a same-side test the range of mu alone decides, so a segment stopping just short of the
// plane can still count as piercing, which LineFacet refuses.
int LineFacetOLD(const double *p1, const double *p2, const double *pa, const double *pb,
                 const double *pc, double *p) {
  double u1[3], u2[3], n[3], bond[3];
  for (int i = 0; i < 3; ++i) {
    u1[i] = pb[i] - pa[i];
    u2[i] = pc[i] - pa[i];
    bond[i] = p2[i] - p1[i];
  }
  vecprod_d(u1, u2, n);
  double len = norm_d(n, 3);
  if (len == 0.0) return 0; /* zero-area triangle: nothing to pierce */
  for (int i = 0; i < 3; ++i) n[i] /= len;
  double denom = scal_d(n, bond, 3);
  // With a unit normal, denom is the segment's extent across the plane, so this limit does not
  // depend on the triangle's size.
  if (fabs(denom) < 1e-12) return 0;
  return crossing_inside(p1, p2, pa, pb, pc, n, denom, p);
}

void center_of_mass(int N, double **coord, double *cm) {
  cm[0] = cm[1] = cm[2] = 0.0;
  if (N <= 0) return; /* no beads: the origin rather than 0/0 */
  for (int i = 0; i < N; ++i)
    for (int k = 0; k < 3; ++k) cm[k] += coord[i][k];
  for (int k = 0; k < 3; ++k) cm[k] /= N;
}

double find_radius(int N, double **coord, const double *center) {
  /* One root for the largest squared distance: the root is monotonic and
   * correctly rounded, so this is the largest of dist_d. */
  double r2 = 0.0;
  for (int i = 0; i < N; ++i) {
    const double *a = coord[i];
    const double dx = a[0] - center[0], dy = a[1] - center[1], dz = a[2] - center[2];
    const double d2 = dx * dx + dy * dy + dz * dz;
    if (d2 > r2) r2 = d2;
  }
  return sqrt(r2);
}

void sym3_smallest_eigenvector(double a[3][3], double out[3]) {
  double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int sweep = 0; sweep < 32; sweep++) {
    const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    const double diag = a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2];
    // Both sums are of squares, so the factor 1e-36 stands for off-diagonal entries about 1e-18 of
    // the diagonal. The sweep limit ends the loop even if this is never reached.
    if (off <= 1e-36 * diag || off == 0.0) break;
    for (int p = 0; p < 2; p++)
      for (int q = p + 1; q < 3; q++) {
        // An entry that is already zero needs no rotation and would divide by zero in theta.
        if (a[p][q] == 0.0) continue;
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        /* tan of the rotation angle, the smaller root (no overflow for huge theta) */
        const double at = std::fabs(theta);
        // The square of theta would overflow for huge values, so the limit 1/(2|theta|) takes
        // over. Equal diagonal entries give theta = 0 and t = 1, a turn of 45 degrees.
        double t = at > 1e150 ? 0.5 / at : 1.0 / (at + std::sqrt(theta * theta + 1.0));
        if (theta < 0) t = -t;
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        // Columns first, then rows: the two loops together apply the rotation from both sides,
        // which keeps a symmetric and brings a[p][q] to zero up to rounding. The old pair is saved
        // because both new values need it.
        for (int k = 0; k < 3; k++) {
          const double kp = a[k][p], kq = a[k][q];
          a[k][p] = c * kp - s * kq;
          a[k][q] = s * kp + c * kq;
        }
        for (int k = 0; k < 3; k++) {
          const double pk = a[p][k], qk = a[q][k];
          a[p][k] = c * pk - s * qk;
          a[q][k] = s * pk + c * qk;
        }
        // The same rotations gather in v, so column k of v always belongs to the diagonal entry
        // a[k][k].
        for (int k = 0; k < 3; k++) {
          const double kp = v[k][p], kq = v[k][q];
          v[k][p] = c * kp - s * kq;
          v[k][q] = s * kp + c * kq;
        }
      }
  }
  // The eigenvalues stand unsorted on the diagonal; on a tie the lowest index wins. For rows
  // (2,1,0), (1,2,0), (0,0,5) the diagonal becomes 1, 3, 5 and out is about (0.707, -0.707, 0).
  // The sign of the vector carries no meaning.
  int m = 0;
  for (int k = 1; k < 3; k++)
    if (a[k][k] < a[m][m]) m = k;
  for (int k = 0; k < 3; k++) out[k] = v[k][m];
}
