/* The chain record: defaults, coordinates, deep copies and the list of found arcs. */
#include "KNT_arc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "messages.h"
#include "my_memory.h"

// Keeps the record for one chain or arc: its default state, attached arrays, deep copies and a
// singly linked list. Records start from this template, where -2, -2.0, "----" and null pointers
// mark unset values, and the flags are raised as values arrive. Coordinates come before the
// matrix, because KNTadd_matrix takes its size from the length that KNTadd_coord sets. KNTpush
// appends copies made by KNTcopy_el, and is_alloc tells the freeing routines whether the record
// itself is on the heap.
const KNTarc KNTarc_DEFAULT = {
    (char)0xFE, /* arc_type */
    -2,
    -2,
    -2, /* start, end, len */
    nullptr,
    nullptr,
    nullptr, /* coord, index, kntmatrix */
    "----",
    "----",
    "----",         /* closure, type, simplification */
    {-2, {-2, -2}}, /* knot_type */
    -2.0,
    -2.0,
    -2.0,
    -2.0,
    -2.0,
    -2.0,
    -2.0,
    -2.0,
    -2.0,               /* cross .. Rc */
    {-2.0, -2.0, -2.0}, /* cm */
    0,
    1, /* is_alloc, is_init */
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,       /* flags */
    nullptr, /* next */
};

namespace {

KNTarc *new_record(void) {
  KNTarc *k = static_cast<KNTarc *>(malloc(sizeof(KNTarc)));
  if (!k) failed("failed to allocate memory for knot structure\n");
  *k = KNTarc_DEFAULT;
  // The template has is_alloc at 0 for records held by value; heap records need 1 or KNTfree_arc
  // would leave them allocated.
  k->is_alloc = 1;
  return k;
}

short **unset_matrix(int len) {
  short **m = s2t(len, len);
  for (int i = 0; i < len; ++i)
    for (int j = 0; j < len; ++j) m[i][j] = -2;
  return m;
}

/* Releases the three arrays and clears their pointers, so that a second
 * release of the same record cannot free them twice. */
void release_arrays(KNTarc *k) {
  if (k->coord) free_d2t(k->coord);
  if (k->index) free_i1t(k->index);
  if (k->kntmatrix) free_s2t(k->kntmatrix);
  k->coord = nullptr;
  k->index = nullptr;
  k->kntmatrix = nullptr;
}

} // namespace

// Returned by value, so later plain assignments of the record share its arrays; only one of the
// copies may release them.
KNTarc KNTinit(void) { return KNTarc_DEFAULT; }

KNTarc *KNTinit_ptr(void) { return new_record(); }

// Releases nothing: arrays and list tail must be freed beforehand. is_alloc also drops to 0, so
// KNTfree_arc no longer frees the record itself.
void KNTreset(KNTarc *knt_ptr) { *knt_ptr = KNTarc_DEFAULT; }

KNTarc KNTinit_matrix(int len) {
  KNTarc k = KNTarc_DEFAULT;
  k.len = len;
  k.kntmatrix = unset_matrix(len);
  return k;
}

KNTarc *KNTinit_matrix_ptr(int len) {
  KNTarc *k = new_record();
  k->len = len;
  k->kntmatrix = unset_matrix(len);
  return k;
}

// Sizes the record once and copies the caller's data, which stays the caller's. With coord null,
// rows are filled with -2.0 for the caller to overwrite; with index null, beads are numbered 0 to
// len-1.
void KNTadd_coord(int len, double **coord, int *index, KNTarc *knt_ptr) {
  if (knt_ptr->flag_len) failed("KNTadd_coord: trying to overwrite already set knt_ptr->len\n");
  if (knt_ptr->coord || knt_ptr->index)
    failed("KNTadd_coord: tryng to append coord or index to non - NULL pointer\n");
  knt_ptr->len = len;
  knt_ptr->flag_len = 1;
  knt_ptr->coord = d2t(len, 3);
  knt_ptr->index = i1t(len);
  if (!coord && index) {
    fprintf(stderr, "KNTadd_coord: coord == NULL but index == %p\n", (void *)index);
    program_exit(1);
  }
  for (int i = 0; i < len; ++i) {
    for (int k = 0; k < 3; ++k) knt_ptr->coord[i][k] = coord ? coord[i][k] : -2.0;
    knt_ptr->index[i] = index ? index[i] : i;
  }
}

void KNTadd_matrix(KNTarc *knt_ptr) {
  if (!knt_ptr->flag_len) failed("KNTadd_matrix: knt_ptr->len not set\n");
  if (knt_ptr->kntmatrix) failed("KNTadd_matrix: tryng to append matrix to non - NULL pointer\n");
  knt_ptr->kntmatrix = unset_matrix(knt_ptr->len);
}

namespace {

/* A measurement counts as unset when it truncates to -2, i.e. lies in (-3, -2]. */
void copy_measure(double src, double *dst, short *flag) {
  if (src > -3.0 && src <= -2.0) return;
  *dst = src;
  *flag = 1;
}

} // namespace

// Deep copy of a single record: the arrays are duplicated and next is left null, so the rest of
// the list is not followed. Null gives null.
KNTarc *KNTcopy_el(KNTarc *knt_ptr) {
  if (!knt_ptr) return nullptr;
  if (!knt_ptr->is_init) failed("tryng to copy a non initialized knt_struct!\n");
  KNTarc *c = new_record();

  if (knt_ptr->flag_cm) {
    memcpy(c->cm, knt_ptr->cm, sizeof c->cm);
    c->flag_cm = 1;
  }
  if (knt_ptr->coord) {
    if (!knt_ptr->index) {
      fprintf(stderr,
              "WARNING! in KNTcopy. knt_ptr contains a set of coordinate without "
              "corresponding indexes\n.");
      fprintf(stderr, "\t\t adding indexes in the copy\n.");
    }
    KNTadd_coord(knt_ptr->len, knt_ptr->coord, knt_ptr->index, c);
  }
  if (knt_ptr->kntmatrix) {
    // Needs flag_len on the copy, which at this point only the coordinate step can have raised, so
    // that step must stay above.
    KNTadd_matrix(c);
    for (int i = 0; i < c->len; ++i)
      memcpy(c->kntmatrix[i], knt_ptr->kntmatrix[i], (size_t)c->len * sizeof(short));
  }
  if (knt_ptr->arc_type != (char)0xFE) {
    c->arc_type = knt_ptr->arc_type;
    c->flag_arc_type = 1;
  }
  if (knt_ptr->start != -2) {
    c->start = knt_ptr->start;
    c->end = knt_ptr->end;
    c->flag_start = 1;
    c->flag_end = 1;
  }
  // Must follow KNTadd_coord, which refuses a record whose flag_len is already set.
  if (knt_ptr->len != -2) {
    c->len = knt_ptr->len;
    c->flag_len = 1;
  }
  if (knt_ptr->knot_type.k_id != -2) {
    c->knot_type = knt_ptr->knot_type;
    c->flag_knot_type = 1;
  }
  copy_measure(knt_ptr->cross, &c->cross, &c->flag_cross);
  copy_measure(knt_ptr->scross, &c->scross, &c->flag_scross);
  copy_measure(knt_ptr->writhe, &c->writhe, &c->flag_writhe);
  copy_measure(knt_ptr->ch_area, &c->ch_area, &c->flag_ch_area);
  copy_measure(knt_ptr->ch_vol, &c->ch_vol, &c->flag_ch_vol);
  copy_measure(knt_ptr->A, &c->A, &c->flag_A);
  copy_measure(knt_ptr->P, &c->P, &c->flag_P);
  copy_measure(knt_ptr->Rg, &c->Rg, &c->flag_Rg);
  copy_measure(knt_ptr->Rc, &c->Rc, &c->flag_Rc);
  memcpy(c->closure, knt_ptr->closure, sizeof c->closure);
  memcpy(c->type, knt_ptr->type, sizeof c->type);
  memcpy(c->simplification, knt_ptr->simplification, sizeof c->simplification);
  c->is_alloc = 1;
  c->is_init = 1;
  c->next = nullptr;
  return c;
}

// Appends a copy of el and returns that copy; el remains the caller's to free. The whole list is
// walked on each call.
KNTarc *KNTpush(KNTarc *knt_ptr, KNTarc *el) {
  KNTarc *last = KNTlast(knt_ptr);
  if (!last) failed("KNTpush: using wrongly initialized KNTarc \n");
  last->next = KNTcopy_el(el);
  return last->next;
}

KNTarc *KNTlast(KNTarc *knt_ptr) {
  // Only the head's is_init is checked, not that of later nodes.
  if (!knt_ptr || !knt_ptr->is_init) return nullptr;
  while (knt_ptr->next) knt_ptr = knt_ptr->next;
  return knt_ptr;
}

void KNTfree_arc(KNTarc *knt_ptr) {
  if (!knt_ptr) return;
  /* The tail is released front to back (a loop, not recursion, so that long
   * result lists cannot exhaust the stack). */
  KNTarc *rest = knt_ptr->next;
  knt_ptr->next = nullptr;
  while (rest) {
    // The successor is read before the node is freed, since rest is invalid afterwards.
    KNTarc *after = rest->next;
    rest->next = nullptr;
    release_arrays(rest);
    if (rest->is_alloc) free(rest);
    rest = after;
  }
  release_arrays(knt_ptr);
  if (knt_ptr->is_alloc) free(knt_ptr);
}

// Drops the head and returns its successor, which the caller must keep as the new head. No earlier
// node is relinked.
KNTarc *KNTremove_arc(KNTarc *knt_ptr) {
  if (!knt_ptr) failed("KNTremove_arc: trying to access non-allocated list");
  KNTarc *next = knt_ptr->next;
  release_arrays(knt_ptr);
  if (knt_ptr->is_alloc) free(knt_ptr);
  return next;
}
