/* my_memory: multi-dimensional numeric arrays as row-pointer tables over one
 * contiguous row-major block.
 *
 * Layout (told on d3t): a[i] points at entry i*n2 of one block of n1*n2
 * pointers, whose entry k points at element k*n3 of one block of n1*n2*n3
 * elements; so a[i][j][k] is data[(i*n2 + j)*n3 + k] and a[0] (a[0][0] ...)
 * always heads the next level, even for n1 == 0. Two dimensions: a[i] points
 * at element i*n2 of the data block. One dimension: a plain block.
 *
 * Zero-filled members (all but c1t-c3t, F2t, F3t) get their data block from
 * zeroed allocation, so a huge array costs only the pages that are touched.
 * Every allocator either returns the array or ends in failed() with its own
 * message ("d2t: failed n1", "i1t: failed", ...): for exhausted memory, and,
 * before anything is allocated, for a negative dimension or a size beyond
 * size_t (named after the first block whose size it enters). Zero-sized
 * requests succeed. Release with the matching free_* (null is ignored):
 * data block first, then each pointer level outwards. */
#ifndef TORVEX_MY_MEMORY_H
#define TORVEX_MY_MEMORY_H

#include <cstdio>

char *c1t(int n);
char **c2t(int n1, int n2);
char ***c3t(int n1, int n2, int n3);
char ****c4t(int n1, int n2, int n3, int n4);
void free_c1t(char *a);
void free_c2t(char **a);
void free_c3t(char ***a);
void free_c4t(char ****a);

short *s1t(int n);
short **s2t(int n1, int n2);
short ***s3t(int n1, int n2, int n3);
short ****s4t(int n1, int n2, int n3, int n4);
void free_s1t(short *a);
void free_s2t(short **a);
void free_s3t(short ***a);
void free_s4t(short ****a);

int *i1t(int n);
int **i2t(int n1, int n2);
int ***i3t(int n1, int n2, int n3);
int ****i4t(int n1, int n2, int n3, int n4);
void free_i1t(int *a);
void free_i2t(int **a);
void free_i3t(int ***a);
void free_i4t(int ****a);

float *f1t(int n);
float **f2t(int n1, int n2);
float ***f3t(int n1, int n2, int n3);
float ****f4t(int n1, int n2, int n3, int n4);
float *****f5t(int n1, int n2, int n3, int n4, int n5);
void free_f1t(float *a);
void free_f2t(float **a);
void free_f3t(float ***a);
void free_f4t(float ****a);
void free_f5t(float *****a);

double *d1t(int n);
double **d2t(int n1, int n2);
double ***d3t(int n1, int n2, int n3);
double ****d4t(int n1, int n2, int n3, int n4);
void free_d1t(double *a);
void free_d2t(double **a);
void free_d3t(double ***a);
void free_d4t(double ****a);

/* Pointer-slot tables whose rows the caller supplies and releases. */
void **F2t(int n);
void ***F3t(int n1, int n2);

/* Zero n2 elements in each of the first n1 rows (nothing for counts <= 0). */
void zdarray(int n1, int n2, double **a);
void zfarray(int n1, int n2, float **a);
void ziarray(int n1, int n2, int **a);
void zdvector(int n, double *v);
void zfvector(int n, float *v);
void zivector(int n, int *v);

/* Print to stdout: a newline, then rows of "%8.4f " (or "%8d ") each ended
 * by a newline. */
void pdarray(int n1, int n2, double **a);
void pfarray(int n1, int n2, float **a);
void piarray(int n1, int n2, int **a);
void pdvector(int n, double *v);
void pfvector(int n, float *v);
void pivector(int n, int *v);

/* Discards characters up to and including the next newline (or end of stream). */
void readeol(FILE *fp);

/* Powers by repeated multiplication; for n <= 1 the result is x itself.
 * Note the argument order: base first in myipow, exponent first in the others. */
int myipow(int x, int n);
float myfpow(int n, float x);
double mydpow(int n, double x);

#endif
