/* The chain record: defaults, coordinates, deep copies and the list of found arcs. */
#include "KNT_arc.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "messages.h"
#include "my_memory.h"

// Builds, copies, links and releases chain records, in which -2, "----" and (char)0xFE stand for
// values not set yet. A record starts as a copy of this default, may be given coordinates with an
// index map and a memo of knot types looked up by start and end, and is linked to others through
// next. The memo begins as a small hash table and can turn into a dense block as it fills.
// is_alloc tells the release functions whether the record itself goes to free(); records returned
// by value carry 0. KNTadd_matrix takes its size from len, so flag_len must be set before it.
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
    -2.0,               /* ch_vol, Rc */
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
    0,       /* flags */
    nullptr, /* next */
};

namespace {

KNTarc *new_record(void) {
  KNTarc *k = static_cast<KNTarc *>(malloc(sizeof(KNTarc)));
  if (!k) failed("failed to allocate memory for knot structure\n");
  *k = KNTarc_DEFAULT;
  // Marks the record as heap memory, since the default just copied in says 0 and the release
  // functions would then never free it.
  k->is_alloc = 1;
  return k;
}

KNTtype_cache *unset_matrix(int len);

} // namespace

/* Keys are start * dim + end. The sparse form is open addressing with
 * linear probing: key + 1 (0 marks a free slot) and the type in parallel
 * arrays, at most half full. The dense form holds type + 2 (0: unset) in a
 * zero-filled dim x dim block. */
struct KNTtype_cache {
  long long dim = 0;
  KNTclosure_budget budget{0, 0, 0};
  std::vector<uint64_t> keys;
  std::vector<short> types;
  // Occupied slots of the sparse table; not kept up to date once the dense block exists.
  long long used = 0;
  int bits = 0;
  std::unique_ptr<unsigned short, decltype(&free)> dense{nullptr, &free};

  explicit KNTtype_cache(long long d) : dim(d) { rehash(6); }
  // The dense block has a single owner, so a copy needs a block of its own. In dense form keys and
  // types are empty and copy as such.
  KNTtype_cache(const KNTtype_cache &o)
      : dim(o.dim), budget(o.budget), keys(o.keys), types(o.types), used(o.used), bits(o.bits) {
    if (o.dense) {
      dense.reset(static_cast<unsigned short *>(malloc(dense_bytes())));
      if (!dense) failed("KNTcopy_el: failed to copy the knot-type memo\n");
      memcpy(dense.get(), o.dense.get(), dense_bytes());
    }
  }

  size_t dense_bytes() const { return (size_t)dim * (size_t)dim * sizeof(unsigned short); }
  // The top bits of the product select the slot, which is therefore always below 2^bits, the table
  // size. bits starts at 6, so the shift stays under 64.
  size_t slot(uint64_t k) const { return (size_t)((k * 0x9E3779B97F4A7C15ull) >> (64 - bits)); }

  short get(uint64_t key) const {
    if (dense) {
      const unsigned short v = dense.get()[key];
      return v ? (short)(v - 2) : (short)-2;
    }
    const uint64_t k = key + 1;
    const size_t mask = keys.size() - 1;
    // The probe ends even for an absent key, because a table at most half full always has a free
    // slot.
    for (size_t s = slot(k);; s = (s + 1) & mask) {
      if (keys[s] == k) return types[s];
      if (keys[s] == 0) return -2;
    }
  }

  void set(uint64_t key, short type) {
    if (dense) {
      // Type 0 is stored as 2, and type -2 as 0, which reads back as unset.
      dense.get()[key] = (unsigned short)(type + 2);
      return;
    }
    const uint64_t k = key + 1;
    const size_t mask = keys.size() - 1;
    size_t s = slot(k);
    while (keys[s] != 0 && keys[s] != k) s = (s + 1) & mask;
    if (keys[s] == 0) {
      // Only a new key can trigger growth; overwriting an existing one needs no room. With 64
      // slots, 32 keys fit and the 33rd grows the table.
      if (2 * (used + 1) > (long long)keys.size()) {
        grow();
        set(key, type);
        // Growth moves the entries or drops the table, so s is stale and the insertion starts
        // over. The second pass finds the dense block or a doubled table, so it does not grow
        // again.
        return;
      }
      keys[s] = k;
      used++;
    }
    types[s] = type;
  }

  /* Twice the slots, or the dense form once the table would pass a quarter
   * of it: while the one is copied into the other, both together stay
   * within 1.25 times the full table. */
  void grow() {
    const long double next = (long double)keys.size() * 2 * (sizeof(uint64_t) + sizeof(short));
    // A slot takes 10 bytes. Leaving 64 slots, next is 1280 and 4 * next is 5120, so a chain of up
    // to 50 (a 5000-byte block) turns dense at its first growth, while one of 51 (5202 bytes)
    // stays sparse.
    if (4 * next > (long double)dim * dim * sizeof(unsigned short)) {
      dense.reset(
          static_cast<unsigned short *>(calloc((size_t)dim * (size_t)dim, sizeof(unsigned short))));
      // If the block cannot be allocated, the memo stays sparse and doubles instead.
      if (dense) {
        for (size_t s = 0; s < keys.size(); s++)
          if (keys[s] != 0) dense.get()[keys[s] - 1] = (unsigned short)(types[s] + 2);
        // Swapping with a temporary gives the memory back, which clear() would not do.
        std::vector<uint64_t>().swap(keys);
        std::vector<short>().swap(types);
        return;
      }
    }
    rehash(bits + 1);
  }

  void rehash(int new_bits) {
    std::vector<uint64_t> old_keys;
    std::vector<short> old_types;
    old_keys.swap(keys);
    old_types.swap(types);
    bits = new_bits;
    keys.assign((size_t)1 << bits, 0);
    types.assign((size_t)1 << bits, 0);
    const size_t mask = keys.size() - 1;
    // Every slot number depends on bits, so each key is placed anew. The keys are distinct, so
    // looking for a free slot is enough, and used does not change.
    for (size_t i = 0; i < old_keys.size(); i++) {
      if (old_keys[i] == 0) continue;
      size_t s = slot(old_keys[i]);
      while (keys[s] != 0) s = (s + 1) & mask;
      keys[s] = old_keys[i];
      types[s] = old_types[i];
    }
  }

  long long bytes() const {
    if (dense) return (long long)dense_bytes();
    return (long long)(keys.capacity() * sizeof(uint64_t) + types.capacity() * sizeof(short));
  }
  long long count() const {
    if (!dense) return used;
    long long n = 0;
    // Costs dim * dim steps, as set() does not count in dense form.
    for (size_t i = 0; i < (size_t)dim * (size_t)dim; i++) n += dense.get()[i] != 0;
    return n;
  }
};

namespace {

KNTtype_cache *unset_matrix(int len) {
  if (len < 0) failed("KNTadd_matrix: negative chain length\n");
  return new KNTtype_cache(len);
}

// With dim 100, start 3 and end 7 give key 307. Without the range check an end of 100 would share
// its key with end 0 of the next start.
uint64_t memo_key(const KNTtype_cache *m, int start, int end) {
  if (start < 0 || end < 0 || start >= m->dim || end >= m->dim)
    failed("KNTtype: arc ends outside the chain\n");
  return (uint64_t)start * (uint64_t)m->dim + (uint64_t)end;
}

/* Releases the three arrays and clears their pointers, so that a second
 * release of the same record cannot free them twice. */
void release_arrays(KNTarc *k) {
  if (k->coord) free_d2t(k->coord);
  if (k->index) free_i1t(k->index);
  delete k->kntmatrix;
  k->coord = nullptr;
  k->index = nullptr;
  k->kntmatrix = nullptr;
}

} // namespace

KNTarc KNTinit(void) { return KNTarc_DEFAULT; }

KNTarc *KNTinit_ptr(void) { return new_record(); }

KNTarc *KNTnew_chain(int n, int ring) {
  KNTarc *k = new_record();
  k->arc_type = ring ? 'R' : 'L';
  k->len = n;
  k->start = 0;
  // For 10 points a ring ends at 10 and an open chain at 9.
  k->end = ring ? n : n - 1;
  // With flag_len set, KNTadd_matrix accepts the record and KNTadd_coord refuses it.
  k->flag_arc_type = k->flag_len = k->flag_start = k->flag_end = 1;
  strcpy(k->closure, ring ? "Ring" : "None");
  strcpy(k->simplification, "None");
  k->coord = d2t(n, 3);
  k->index = i1t(n);
  for (int i = 0; i < n; ++i) k->index[i] = i;
  return k;
}

void KNTreset(KNTarc *knt_ptr) { *knt_ptr = KNTarc_DEFAULT; }

// The record is returned by value but its memo is on the heap. Plain struct copies share that
// pointer, so only one of them may be released.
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

void KNTadd_coord(int len, double **coord, int *index, KNTarc *knt_ptr) {
  if (knt_ptr->flag_len) failed("KNTadd_coord: trying to overwrite already set knt_ptr->len\n");
  if (knt_ptr->coord || knt_ptr->index)
    failed("KNTadd_coord: tryng to append coord or index to non - NULL pointer\n");
  /* A library refusal, not a program's end: the API's callers go on. */
  if (!coord && index) failed("KNTadd_coord: an index map given without coordinates");
  knt_ptr->len = len;
  knt_ptr->flag_len = 1;
  knt_ptr->coord = d2t(len, 3);
  knt_ptr->index = i1t(len);
  for (int i = 0; i < len; ++i) {
    // Without coord the rows are filled with the unset value -2.0; without index, point i maps to
    // i.
    for (int k = 0; k < 3; ++k) knt_ptr->coord[i][k] = coord ? coord[i][k] : -2.0;
    knt_ptr->index[i] = index ? index[i] : i;
  }
}

void KNTadd_matrix(KNTarc *knt_ptr) {
  if (!knt_ptr->flag_len) failed("KNTadd_matrix: knt_ptr->len not set\n");
  if (knt_ptr->kntmatrix) failed("KNTadd_matrix: tryng to append matrix to non - NULL pointer\n");
  knt_ptr->kntmatrix = unset_matrix(knt_ptr->len);
}

short KNTtype_get(const KNTarc *knt_ptr, int start, int end) {
  const KNTtype_cache *m = knt_ptr->kntmatrix;
  // Without a memo every pair reads as unset, and the ends are not checked.
  return m ? m->get(memo_key(m, start, end)) : (short)-2;
}

void KNTtype_set(KNTarc *knt_ptr, int start, int end, short type) {
  KNTtype_cache *m = knt_ptr->kntmatrix;
  if (!m) failed("KNTtype_set: the chain has no knot-type memo\n");
  m->set(memo_key(m, start, end), type);
}

// The pointer leads into the memo itself: it survives the memo's growth but not its release.
KNTclosure_budget *KNTtype_budget(KNTarc *knt_ptr) {
  return knt_ptr->kntmatrix ? &knt_ptr->kntmatrix->budget : nullptr;
}

long long KNTtype_count(const KNTarc *knt_ptr) {
  return knt_ptr->kntmatrix ? knt_ptr->kntmatrix->count() : 0;
}

long long KNTtype_bytes(const KNTarc *knt_ptr) {
  return knt_ptr->kntmatrix ? knt_ptr->kntmatrix->bytes() : 0;
}

namespace {

/* A measurement counts as unset when it truncates to -2, i.e. lies in (-3, -2]. */
void copy_measure(double src, double *dst, short *flag) {
  // A NaN fails both comparisons, so it is copied and flagged as set.
  if (src > -3.0 && src <= -2.0) return;
  *dst = src;
  *flag = 1;
}

} // namespace

KNTarc *KNTcopy_el(KNTarc *knt_ptr) {
  if (!knt_ptr) return nullptr;
  if (!knt_ptr->is_init) failed("tryng to copy a non initialized knt_struct!\n");
  KNTarc *c = new_record();

  // The centre goes by its flag; the fields further down go by their value, and their flags in the
  // copy are set from it.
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
    // Also sets len and flag_len in the copy, which KNTadd_matrix checks, so it has to come before
    // the memo.
    KNTadd_coord(knt_ptr->len, knt_ptr->coord, knt_ptr->index, c);
  }
  if (knt_ptr->kntmatrix) {
    KNTadd_matrix(c);
    delete c->kntmatrix;
    // Replaces the empty memo just made with a deep copy, budget included.
    c->kntmatrix = new KNTtype_cache(*knt_ptr->kntmatrix);
  }
  if (knt_ptr->arc_type != (char)0xFE) {
    c->arc_type = knt_ptr->arc_type;
    c->flag_arc_type = 1;
  }
  // start alone decides for both ends.
  if (knt_ptr->start != -2) {
    c->start = knt_ptr->start;
    c->end = knt_ptr->end;
    c->flag_start = 1;
    c->flag_end = 1;
  }
  if (knt_ptr->len != -2) {
    c->len = knt_ptr->len;
    c->flag_len = 1;
  }
  if (knt_ptr->knot_type.k_id != -2) {
    c->knot_type = knt_ptr->knot_type;
    c->flag_knot_type = 1;
  }
  copy_measure(knt_ptr->ch_vol, &c->ch_vol, &c->flag_ch_vol);
  copy_measure(knt_ptr->Rc, &c->Rc, &c->flag_Rc);
  memcpy(c->closure, knt_ptr->closure, sizeof c->closure);
  memcpy(c->type, knt_ptr->type, sizeof c->type);
  memcpy(c->simplification, knt_ptr->simplification, sizeof c->simplification);
  c->is_alloc = 1;
  c->is_init = 1;
  c->next = nullptr;
  return c;
}

// Appends a deep copy, so el stays with the caller. The walk to the tail is linear; passing the
// returned element to the next push keeps it short.
KNTarc *KNTpush(KNTarc *knt_ptr, KNTarc *el) {
  KNTarc *last = KNTlast(knt_ptr);
  if (!last) failed("KNTpush: using wrongly initialized KNTarc \n");
  last->next = KNTcopy_el(el);
  return last->next;
}

// Only the first record's is_init is tested. Null tells KNTpush that there is no list to extend.
KNTarc *KNTlast(KNTarc *knt_ptr) {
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
    // The link must be read before the record holding it is freed.
    KNTarc *after = rest->next;
    rest->next = nullptr;
    release_arrays(rest);
    if (rest->is_alloc) free(rest);
    rest = after;
  }
  release_arrays(knt_ptr);
  // A head held by value loses its arrays and its tail but remains as a record.
  if (knt_ptr->is_alloc) free(knt_ptr);
}

// Releases one record and leaves the tail alone. The caller must put the returned pointer wherever
// the removed record was linked.
KNTarc *KNTremove_arc(KNTarc *knt_ptr) {
  if (!knt_ptr) failed("KNTremove_arc: trying to access non-allocated list");
  KNTarc *next = knt_ptr->next;
  release_arrays(knt_ptr);
  if (knt_ptr->is_alloc) free(knt_ptr);
  return next;
}
