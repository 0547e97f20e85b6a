/* Row-pointer tables over one contiguous block, integer powers, table printers. */
#include "my_memory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "messages.h"

namespace {

/* Element counts of every block of an n-dimensional table, outermost first:
 * level k holds n1*...*n(k+1) entries (the last level is the data block).
 * A negative dimension or a size that does not fit in size_t ends in the
 * member's message for the first block whose size it enters, before anything
 * is allocated. */
void block_counts(const char *name, int ndim, const int *dims, size_t elem_size, size_t *counts) {
  // Running product of the dimensions: 2, 3, 4 gives the counts 2, 6, 24. After a zero dimension
  // it stays 0, but later dimensions are still checked for being negative.
  size_t count = 1;
  for (int k = 0; k < ndim; ++k) {
    bool ok = dims[k] >= 0;
    if (ok) {
      size_t d = (size_t)dims[k];
      // Only the last level holds elements; the levels before it hold pointers.
      size_t width = (k == ndim - 1) ? elem_size : sizeof(void *);
      // Dividing the limit tests the product without forming it; the check for d != 0 guards that
      // division.
      if (d != 0 && count > SIZE_MAX / d)
        ok = false;
      else
        count *= d;
      // The size in bytes must fit too, because block multiplies count by the element size without
      // a check of its own.
      if (ok && count > SIZE_MAX / width) ok = false;
    }
    if (!ok) {
      char msg[64];
      if (ndim == 1)
        snprintf(msg, sizeof msg, "%s: failed", name);
      else
        snprintf(msg, sizeof msg, "%s: failed n%d", name, k + 1);
      // failed() throws, so the store below is reached only for counts that passed every test.
      failed(msg);
    }
    counts[k] = count;
  }
}

/* One block of count entries (room for at least one, so that entry 0 can
 * always head the next level and a zero-sized table stays releasable).
 * Zeroed blocks come from calloc: untouched pages of a huge array stay free. */
template <class T>
T *block(size_t count, bool zero, const char *name, int ndim, int level) {
  if (count == 0) count = 1;
  // Memory from malloc is uninitialized. For the pointer levels that is enough, since link fills
  // every counted entry before the table is returned.
  void *p = zero ? calloc(count, sizeof(T)) : malloc(count * sizeof(T));
  if (!p) {
    char msg[64];
    if (ndim == 1)
      snprintf(msg, sizeof msg, "%s: failed", name);
    else
      snprintf(msg, sizeof msg, "%s: failed n%d", name, level + 1);
    failed(msg);
  }
  return static_cast<T *>(p);
}

/* table[k] = next + k*stride for every entry; entry 0 heads the next level
 * even when the table is empty. */
template <class P>
void link(P **table, size_t count, P *next, size_t stride) {
  // Entry 0 is set outside the loop because block always provides it, even for count 0. With count
  // 2 and stride 3 the entries are next and next + 3.
  table[0] = next;
  for (size_t k = 1; k < count; ++k) table[k] = next + k * stride;
}

template <class T>
T *alloc1(const char *name, int n, bool zero) {
  size_t c[1];
  // The address of n serves as a dimension list of length one.
  block_counts(name, 1, &n, sizeof(T), c);
  return block<T>(c[0], zero, name, 1, 0);
}

template <class T>
T **alloc2(const char *name, int n1, int n2, bool zero) {
  const int d[2] = {n1, n2};
  size_t c[2];
  // The sizes are settled before the first allocation, and negative dimensions are refused here,
  // so the casts of dimensions to size_t in the link calls cannot wrap.
  block_counts(name, 2, d, sizeof(T), c);
  T **l0 = block<T *>(c[0], false, name, 2, 0);
  T *data = block<T>(c[1], zero, name, 2, 1);
  link(l0, c[0], data, (size_t)n2);
  return l0;
}

// For sizes 2, 3, 4, l1 has 6 pointers set 4 elements apart and l0 has 2 pointers set 3 entries
// apart. So a[1][2] is l1[5], which points at data + 20.
template <class T>
T ***alloc3(const char *name, int n1, int n2, int n3, bool zero) {
  const int d[3] = {n1, n2, n3};
  size_t c[3];
  block_counts(name, 3, d, sizeof(T), c);
  T ***l0 = block<T **>(c[0], false, name, 3, 0);
  T **l1 = block<T *>(c[1], false, name, 3, 1);
  T *data = block<T>(c[2], zero, name, 3, 2);
  link(l1, c[1], data, (size_t)n3);
  link(l0, c[0], l1, (size_t)n2);
  return l0;
}

// Each level steps by the next dimension: l2 by n4 elements, l1 by n3 row pointers, l0 by n2
// entries of l1. The level number given to block only selects the n1 to n4 in its message.
template <class T>
T ****alloc4(const char *name, int n1, int n2, int n3, int n4, bool zero) {
  const int d[4] = {n1, n2, n3, n4};
  size_t c[4];
  block_counts(name, 4, d, sizeof(T), c);
  T ****l0 = block<T ***>(c[0], false, name, 4, 0);
  T ***l1 = block<T **>(c[1], false, name, 4, 1);
  T **l2 = block<T *>(c[2], false, name, 4, 2);
  T *data = block<T>(c[3], zero, name, 4, 3);
  link(l2, c[2], data, (size_t)n4);
  link(l1, c[1], l2, (size_t)n3);
  link(l0, c[0], l1, (size_t)n2);
  return l0;
}

// Same scheme with one more pointer level; a[i][j][k][l][m] is data[(((i*n2 + j)*n3 + k)*n4 +
// l)*n5 + m].
template <class T>
T *****alloc5(const char *name, int n1, int n2, int n3, int n4, int n5, bool zero) {
  const int d[5] = {n1, n2, n3, n4, n5};
  size_t c[5];
  block_counts(name, 5, d, sizeof(T), c);
  T *****l0 = block<T ****>(c[0], false, name, 5, 0);
  T ****l1 = block<T ***>(c[1], false, name, 5, 1);
  T ***l2 = block<T **>(c[2], false, name, 5, 2);
  T **l3 = block<T *>(c[3], false, name, 5, 3);
  T *data = block<T>(c[4], zero, name, 5, 4);
  link(l3, c[3], data, (size_t)n5);
  link(l2, c[2], l3, (size_t)n4);
  link(l1, c[1], l2, (size_t)n3);
  link(l0, c[0], l1, (size_t)n2);
  return l0;
}

/* Data block first, then each pointer level outwards. */
template <class T>
void release2(T **a) {
  // Each block is found through entry 0 of the level above, so a[0] must still hold the address
  // that link stored. A caller that swaps row pointers has to restore it before the release.
  if (!a) return;
  free(a[0]);
  free(a);
}
template <class T>
void release3(T ***a) {
  if (!a) return;
  // The data block is reachable only through the pointer blocks, so it goes first; release2 then
  // frees the block at a[0] and the outer table.
  free(a[0][0]);
  release2(a);
}
template <class T>
void release4(T ****a) {
  if (!a) return;
  // Frees the data and leaves the three pointer levels to release3, which passes the last two on
  // to release2.
  free(a[0][0][0]);
  release3(a);
}
template <class T>
void release5(T *****a) {
  if (!a) return;
  free(a[0][0][0][0]);
  release4(a);
}

// Goes through the row pointers rather than over one block, so rows allocated separately work as
// well.
template <class T>
void zero_rows(int n1, int n2, T **a) {
  if (n1 <= 0 || n2 <= 0) return;
  for (int i = 0; i < n1; ++i)
    for (int j = 0; j < n2; ++j) a[i][j] = 0;
}

template <class T>
void zero_vec(int n, T *v) {
  for (int i = 0; i < n; ++i) v[i] = 0;
}

} // namespace

// The contents are indeterminate until the caller writes them; there is no terminating zero to
// rely on.
char *c1t(int n) { return alloc1<char>("c1t", n, false); }
char **c2t(int n1, int n2) { return alloc2<char>("c2t", n1, n2, false); }
char ***c3t(int n1, int n2, int n3) { return alloc3<char>("c3t", n1, n2, n3, false); }
char ****c4t(int n1, int n2, int n3, int n4) { return alloc4<char>("c4t", n1, n2, n3, n4, true); }
// A one-dimensional array has no pointer level, so a plain free is the whole release.
void free_c1t(char *a) { free(a); }
void free_c2t(char **a) { release2(a); }
void free_c3t(char ***a) { release3(a); }
void free_c4t(char ****a) { release4(a); }

short *s1t(int n) { return alloc1<short>("s1t", n, true); }
short **s2t(int n1, int n2) { return alloc2<short>("s2t", n1, n2, true); }
short ***s3t(int n1, int n2, int n3) { return alloc3<short>("s3t", n1, n2, n3, true); }
short ****s4t(int n1, int n2, int n3, int n4) { return alloc4<short>("s4t", n1, n2, n3, n4, true); }
void free_s1t(short *a) { free(a); }
void free_s2t(short **a) { release2(a); }
void free_s3t(short ***a) { release3(a); }
void free_s4t(short ****a) { release4(a); }

int *i1t(int n) { return alloc1<int>("i1t", n, true); }
int **i2t(int n1, int n2) { return alloc2<int>("i2t", n1, n2, true); }
int ***i3t(int n1, int n2, int n3) { return alloc3<int>("i3t", n1, n2, n3, true); }
int ****i4t(int n1, int n2, int n3, int n4) { return alloc4<int>("i4t", n1, n2, n3, n4, true); }
void free_i1t(int *a) { free(a); }
void free_i2t(int **a) { release2(a); }
void free_i3t(int ***a) { release3(a); }
void free_i4t(int ****a) { release4(a); }

float *f1t(int n) { return alloc1<float>("f1t", n, true); }
float **f2t(int n1, int n2) { return alloc2<float>("f2t", n1, n2, true); }
float ***f3t(int n1, int n2, int n3) { return alloc3<float>("f3t", n1, n2, n3, true); }
float ****f4t(int n1, int n2, int n3, int n4) { return alloc4<float>("f4t", n1, n2, n3, n4, true); }
float *****f5t(int n1, int n2, int n3, int n4, int n5) {
  return alloc5<float>("f5t", n1, n2, n3, n4, n5, true);
}
void free_f1t(float *a) { free(a); }
void free_f2t(float **a) { release2(a); }
void free_f3t(float ***a) { release3(a); }
void free_f4t(float ****a) { release4(a); }
void free_f5t(float *****a) { release5(a); }

double *d1t(int n) { return alloc1<double>("d1t", n, true); }
double **d2t(int n1, int n2) { return alloc2<double>("d2t", n1, n2, true); }
double ***d3t(int n1, int n2, int n3) { return alloc3<double>("d3t", n1, n2, n3, true); }
double ****d4t(int n1, int n2, int n3, int n4) {
  return alloc4<double>("d4t", n1, n2, n3, n4, true);
}
void free_d1t(double *a) { free(a); }
void free_d2t(double **a) { release2(a); }
void free_d3t(double ***a) { release3(a); }
void free_d4t(double ****a) { release4(a); }

void **F2t(int n) {
  /* A single block of slots, but reported as level "n1". */
  if (n < 0 || (size_t)n > SIZE_MAX / sizeof(void *)) failed("F2t: failed n1");
  // Level 0 of two dimensions makes exhausted memory give the same "F2t: failed n1" text as the
  // size check above. The slots hold indeterminate pointers until the caller sets them.
  return block<void *>((size_t)n, false, "F2t", 2, 0);
}

// The elements are themselves void pointers, so a[i][j] is a slot of the contiguous second block,
// uninitialized until the caller fills it.
void ***F3t(int n1, int n2) { return alloc2<void *>("F3t", n1, n2, false); }

void zdarray(int n1, int n2, double **a) { zero_rows(n1, n2, a); }
void zfarray(int n1, int n2, float **a) { zero_rows(n1, n2, a); }
void ziarray(int n1, int n2, int **a) { zero_rows(n1, n2, a); }
// A count of zero or less writes nothing.
void zdvector(int n, double *v) { zero_vec(n, v); }
void zfvector(int n, float *v) { zero_vec(n, v); }
void zivector(int n, int *v) { zero_vec(n, v); }

// Rows are read through a[i], and n1 <= 0 prints just the leading newline. The width of 8 is a
// minimum, so larger values widen their column.
void pdarray(int n1, int n2, double **a) {
  printf("\n");
  for (int i = 0; i < n1; ++i) {
    for (int j = 0; j < n2; ++j) printf("%8.4f ", a[i][j]);
    printf("\n");
  }
}

void pfarray(int n1, int n2, float **a) {
  printf("\n");
  for (int i = 0; i < n1; ++i) {
    for (int j = 0; j < n2; ++j) printf("%8.4f ", (double)a[i][j]);
    printf("\n");
  }
}

void piarray(int n1, int n2, int **a) {
  printf("\n");
  for (int i = 0; i < n1; ++i) {
    for (int j = 0; j < n2; ++j) printf("%8d ", a[i][j]);
    printf("\n");
  }
}

// The whole vector goes on one line; n <= 0 leaves two newlines.
void pdvector(int n, double *v) {
  printf("\n");
  for (int i = 0; i < n; ++i) printf("%8.4f ", v[i]);
  printf("\n");
}

void pfvector(int n, float *v) {
  printf("\n");
  for (int i = 0; i < n; ++i) printf("%8.4f ", (double)v[i]);
  printf("\n");
}

void pivector(int n, int *v) {
  printf("\n");
  for (int i = 0; i < n; ++i) printf("%8d ", v[i]);
  printf("\n");
}

void readeol(FILE *fp) {
  // An int, so that EOF stays distinct from every byte value. The loop also stops at a byte 0xFF,
  // leaving whatever follows it on that line unread.
  int c;
  do {
    c = getc(fp);
  } while (c != '\n' && c != EOF && c != 0xFF);
}

int myipow(int x, int n) {
  /* Unsigned arithmetic: overflow wraps instead of being undefined. */
  unsigned int r = (unsigned int)x;
  // x is already in r, so n - 1 multiplications follow: myipow(2, 3) goes 2, 4, 8. With 32-bit
  // int, myipow(2, 32) wraps to 0.
  for (int i = 1; i < n; ++i) r *= (unsigned int)x;
  return (int)r;
}

// The running product is kept as a float, so rounding builds up over the n - 1 steps, and the cost
// grows linearly with n.
float myfpow(int n, float x) {
  float r = x;
  for (int i = 1; i < n; ++i) r *= x;
  return r;
}

// mydpow(3, 0.5) goes 0.5, 0.25, 0.125. A negative n does not give a reciprocal, since the loop is
// skipped and x comes back.
double mydpow(int n, double x) {
  double r = x;
  for (int i = 1; i < n; ++i) r *= x;
  return r;
}
