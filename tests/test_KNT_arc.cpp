/* KNT_arc: record defaults, coordinates, deep copies and list operations. */
#include <gtest/gtest.h>

#include <algorithm>
#include "as_program.h"

#include <cstring>

#include "KNT_arc.h"
#include "run.h"
#include "my_memory.h"

namespace {
/* A heap-free chain of n beads (i, 2i, 3i) with the identity map. */
KNTarc found_local_chain(int n) {
  KNTarc k = KNTinit();
  // This table is scratch space: for n = 3 its rows are (0,0,0), (1,2,3) and (2,4,6), so a test
  // can predict any coordinate from the bead number.
  double **c = d2t(n, 3);
  for (int i = 0; i < n; ++i) {
    c[i][0] = i;
    c[i][1] = 2 * i;
    c[i][2] = 3 * i;
  }
  // The null index map asks for the identity map, and the call also sets len, which KNTadd_matrix
  // needs later.
  KNTadd_coord(n, c, nullptr, &k);
  // The record holds its own copy of the rows, so releasing the source leaves k.coord valid.
  free_d2t(c);
  // The record is returned by value with its array pointers, so the caller takes over the arrays
  // and must release them with KNTfree_arc.
  return k;
}
} // namespace

TEST(KNTarc, DefaultValues) {
  KNTarc d = KNTinit();
  // The cast keeps the comparison independent of the signedness of char: a signed byte 0xFE would
  // promote to -2 and differ from 254.
  EXPECT_EQ((unsigned char)d.arc_type, 0xFE);
  EXPECT_EQ(d.start, -2);
  EXPECT_EQ(d.len, -2);
  EXPECT_EQ(d.coord, nullptr);
  EXPECT_STREQ(d.closure, "----");
  // The text takes five bytes with its terminator; this looks far behind it, at a byte that must
  // be zero as well.
  EXPECT_EQ(d.closure[63], 0);
  EXPECT_EQ(d.knot_type.k_id, -2);
  EXPECT_EQ(d.knot_type.Adets[1], -2);
  EXPECT_EQ(d.Rc, -2.0);
  EXPECT_EQ(d.cm[2], -2.0);
  EXPECT_EQ(d.is_alloc, 0);
  EXPECT_EQ(d.is_init, 1);
  EXPECT_EQ(d.flag_cm, 0);
  EXPECT_EQ(d.next, nullptr);

  KNTarc *h = KNTinit_ptr();
  EXPECT_EQ(h->is_alloc, 1);
  h->len = 5;
  KNTreset(h);
  EXPECT_EQ(h->len, -2);
  EXPECT_EQ(h->is_alloc, 0); /* reset copies the constant whole */
  // The reset cleared is_alloc, the mark that tells a heap record from a local one, so the block
  // is released directly here.
  free(h);
}

TEST(KNTarc, MatrixStartsUnset) {
  KNTarc m = KNTinit_matrix(3);
  EXPECT_EQ(m.len, 3);
  // A length given for the memo alone leaves flag_len at 0, unlike one set through KNTadd_coord.
  EXPECT_EQ(m.flag_len, 0);
  EXPECT_EQ(m.is_alloc, 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(KNTtype_get(&m, i, j), -2);
  KNTfree_arc(&m);

  KNTarc *p = KNTinit_matrix_ptr(2);
  EXPECT_EQ(p->is_alloc, 1);
  EXPECT_EQ(KNTtype_get(p, 1, 1), -2);
  KNTfree_arc(p);

  KNTarc k = found_local_chain(4);
  // The memo takes its size from len, so the coordinates have to be added first; the reverse order
  // is refused.
  KNTadd_matrix(&k);
  EXPECT_EQ(KNTtype_get(&k, 3, 0), -2);
  KNTfree_arc(&k);
}

TEST(KNTarc, AddCoordFillsByWhatIsGiven) {
  KNTarc empty = KNTinit();
  // Zero beads is a valid length: len becomes 0 with its flag raised, which keeps an empty chain
  // apart from an unset one at -2.
  KNTadd_coord(0, nullptr, nullptr, &empty);
  EXPECT_EQ(empty.len, 0);
  EXPECT_EQ(empty.flag_len, 1);
  KNTfree_arc(&empty);

  KNTarc blank = KNTinit();
  // With neither table nor map, the rows are still allocated and hold the unset value -2.0, while
  // the index becomes the identity.
  KNTadd_coord(2, nullptr, nullptr, &blank);
  EXPECT_EQ(blank.coord[1][2], -2.0);
  EXPECT_EQ(blank.index[1], 1);
  KNTfree_arc(&blank);

  double **c = d2t(2, 3);
  c[1][0] = 7.5;
  int idx[2] = {10, 20};
  KNTarc both = KNTinit();
  KNTadd_coord(2, c, idx, &both);
  EXPECT_EQ(both.coord[1][0], 7.5);
  // A different pointer shows that the rows were copied, which is why c and both.coord are
  // released separately below.
  EXPECT_NE(both.coord, c);
  EXPECT_EQ(both.index[1], 20);
  KNTfree_arc(&both);
  free_d2t(c);
}

TEST(KNTarc, CopyFollowsTheSentinels) {
  KNTarc src = KNTinit();
  // -2.5 truncates to -2, so the copy treats this as unset and holds the plain default -2.0, not
  // -2.5.
  src.Rc = -2.5;
  // Zero is a real measurement, not a missing one, and must arrive with its flag raised.
  src.ch_vol = 0.0;
  // The bracket is copied on the strength of start alone: end stays at -2 here, and yet both flags
  // are raised in the copy.
  src.start = 4;
  src.arc_type = 'S';
  src.knot_type = KNTid{1, {3, 7}};
  src.cm[0] = 1.0;
  // The centre of mass is the exception to the sentinel rule: its own flag is raised here so that
  // it is carried over.
  src.flag_cm = 1;
  strcpy(src.closure, "Hybrid");
  strcpy(src.type, "label");
  strcpy(src.simplification, "Rectification");
  src.flag_Rc = 1; /* source flags other than flag_cm are ignored */

  KNTarc *c = KNTcopy_el(&src);
  EXPECT_EQ(c->Rc, -2.0);
  EXPECT_EQ(c->flag_Rc, 0);
  EXPECT_EQ(c->ch_vol, 0.0);
  EXPECT_EQ(c->flag_ch_vol, 1);
  EXPECT_EQ(c->start, 4);
  EXPECT_EQ(c->end, -2);
  EXPECT_EQ(c->flag_start, 1);
  EXPECT_EQ(c->flag_end, 1);
  EXPECT_EQ(c->arc_type, 'S');
  EXPECT_EQ(c->flag_arc_type, 1);
  EXPECT_EQ(c->flag_len, 0);
  EXPECT_EQ(c->knot_type.Adets[1], 7);
  EXPECT_EQ(c->flag_knot_type, 1);
  EXPECT_EQ(c->cm[0], 1.0);
  EXPECT_EQ(c->flag_cm, 1);
  EXPECT_STREQ(c->closure, "Hybrid");
  EXPECT_STREQ(c->type, "label");
  EXPECT_STREQ(c->simplification, "Rectification");
  EXPECT_EQ(c->is_alloc, 1);
  EXPECT_EQ(c->coord, nullptr);
  KNTfree_arc(c);

  // A null source gives a null copy, whereas a record with is_init at 0 is refused.
  EXPECT_EQ(KNTcopy_el(nullptr), nullptr);
}

/* Each measurement with its own flag: a value counts as unset when it
 * truncates to -2, i.e. lies in (-3, -2]. */
TEST(KNTarc, CopyTestsEveryMeasurementOnItsOwn) {
  // Pointers to members let one loop run the same cases on both measurements and read the flag
  // that belongs to the value under test.
  struct Slot {
    double KNTarc::*value;
    short KNTarc::*flag;
  };
  const Slot slots[] = {{&KNTarc::ch_vol, &KNTarc::flag_ch_vol}, {&KNTarc::Rc, &KNTarc::flag_Rc}};
  // The cases sit on both sides of each limit: -2.999 truncates to -2 and is unset, -3.0 and
  // -1.999 truncate to -3 and -1 and are set. 1e300 is far outside the range of int and must still
  // count as set.
  const struct {
    double value;
    bool set;
  } cases[] = {{-2.0, false}, {-2.5, false},  {-2.999, false},
               {-3.0, true},  {-1.999, true}, {1e300, true}};
  for (const Slot &s : slots)
    for (const auto &c : cases) {
      KNTarc src = KNTinit();
      // Member access binds tighter than the pointer-to-member operator, so this reads as
      // src.*(s.value).
      src.*s.value = c.value;
      KNTarc *copy = KNTcopy_el(&src);
      EXPECT_EQ(copy->*s.flag, c.set ? 1 : 0) << c.value;
      EXPECT_EQ(copy->*s.value, c.set ? c.value : -2.0) << c.value;
      // The other measurement keeps its default, so the sum is 1 for a set value and 0 for an
      // unset one; 2 would mean that one value raised both flags.
      int flags = copy->flag_ch_vol + copy->flag_Rc;
      EXPECT_EQ(flags, c.set ? 1 : 0) << "a measurement leaked into another slot";
      KNTfree_arc(copy);
    }
}

/* A length set without coordinates is still copied with its flag. */
TEST(KNTarc, CopyKeepsALengthWithoutCoordinates) {
  KNTarc src = KNTinit();
  src.len = 5;
  src.end = 7; /* without start the bracket is not copied */
  KNTarc *c = KNTcopy_el(&src);
  EXPECT_EQ(c->len, 5);
  EXPECT_EQ(c->flag_len, 1);
  EXPECT_EQ(c->coord, nullptr);
  EXPECT_EQ(c->end, -2);
  EXPECT_EQ(c->flag_end, 0);
  KNTfree_arc(c);
}

/* Every arc of a chain of n beads set to a type from a table of them
 * (negative codes and large rows included), in an order that is no row
 * order; every one read back, while the memo holds a hash table and after
 * it turned into the full table, and in a copy of either. */
TEST(KNTarc, MemoKeepsEveryTypeSetInBothForms) {
  // The code -2 is left out on purpose of this table, because KNTtype_get returns it for an arc
  // that was not set.
  const short kinds[] = {0, 1, -1, -4, 892, 3, 32000, -300};
  for (int n : {3, 40, 300}) {
    KNTarc m = found_local_chain(n);
    KNTadd_matrix(&m);
    // The type depends on the two ends alone, so it can be recomputed when reading back. Arc 1-2
    // gives (7 + 6) % 8 = 5, hence code 3; stepping b eight times runs through all eight codes.
    auto type_of = [&](int a, int b) { return kinds[(a * 7 + b * 3) % 8]; };
    // The size of a full table with two bytes per ordered pair of ends, e.g. 40 * 40 * 2 = 3200
    // bytes for n = 40.
    long long full = (long long)n * n * 2, most = 0;
    for (long long k = 0; k < (long long)n * n; k++) {
      // For n = 3 the first arcs are 0-0, 2-0 and 1-1. There are n * n steps and some arcs are
      // skipped, so others come up twice and are set again to the same type.
      const int a = (int)((k * 7919) % n), b = (int)((k * 7919 / n + k) % n);
      KNTtype_set(&m, a, b, type_of(a, b));
      // The peak is tracked after each set, since the memo may be larger while it is still a hash
      // table than once it has changed form.
      most = std::max(most, KNTtype_bytes(&m));
    }
    KNTarc *c = KNTcopy_el(&m);
    for (int a = 0; a < n; a++)
      for (int b = 0; b < n; b++) {
        if (KNTtype_get(&m, a, b) == -2) continue; /* the order above skips some */
        EXPECT_EQ(KNTtype_get(&m, a, b), type_of(a, b)) << n << ": " << a << "-" << b;
        EXPECT_EQ(KNTtype_get(c, a, b), type_of(a, b)) << n << ": " << a << "-" << b;
      }
    // The loop above passes over arcs that m does not hold; a surplus arc in the copy would show
    // in this count.
    EXPECT_EQ(KNTtype_count(c), KNTtype_count(&m));
    if (n >= 40) {
      // A quarter above the full table is the limit, 4000 bytes for n = 40. For n = 3 the full
      // table is just 18 bytes, too few for such a ratio.
      EXPECT_LE(most, full + full / 4) << n;
    }
    KNTfree_arc(c);
    KNTfree_arc(&m);
  }
}

/* A few arcs of a long chain: a hash table of a few slots, not n x n. */
TEST(KNTarc, MemoOfFewArcsIsSmall) {
  // A full table for this length would need 100000 * 100000 * 2 bytes, about 20 GB, so the memo
  // must not allocate by chain length.
  KNTarc m = KNTinit_matrix(100000);
  EXPECT_EQ(KNTtype_get(&m, 99999, 0), -2);
  // The second end differs in each step, so these are 1000 distinct arcs, and i % 5 stays within 0
  // to 4, clear of the unset code.
  for (int i = 0; i < 1000; i++) KNTtype_set(&m, (i * 97) % 100000, i, (short)(i % 5));
  for (int i = 0; i < 1000; i++) EXPECT_EQ(KNTtype_get(&m, (i * 97) % 100000, i), i % 5);
  KNTtype_set(&m, 0, 0, 7); /* set again: replaced */
  EXPECT_EQ(KNTtype_get(&m, 0, 0), 7);
  // Arc 0-0 was already set in the loop's first step, so replacing its type must leave the count
  // at 1000.
  EXPECT_EQ(KNTtype_count(&m), 1000);
  EXPECT_LT(KNTtype_bytes(&m), 100000);
  KNTfree_arc(&m);
}

TEST(KNTarc, CopyIsDeep) {
  KNTarc src = found_local_chain(3);
  // A value off the identity map shows that the index is really copied and not rebuilt from the
  // bead numbers.
  src.index[2] = 42;
  KNTadd_matrix(&src);
  KNTtype_set(&src, 0, 2, 1);
  KNTarc *c = KNTcopy_el(&src);
  EXPECT_NE(c->coord, src.coord);
  EXPECT_EQ(c->coord[2][2], 6.0);
  EXPECT_EQ(c->index[2], 42);
  EXPECT_EQ(KNTtype_get(c, 0, 2), 1);
  // The ends are ordered: setting 0-2 says nothing about 2-0, which stays unset in the copy too.
  EXPECT_EQ(KNTtype_get(c, 2, 0), -2);
  EXPECT_EQ(c->len, 3);
  EXPECT_EQ(c->flag_len, 1);
  KNTfree_arc(c);
  KNTfree_arc(&src);
}

TEST(KNTarc, CopyWithoutIndexWarnsAndAddsIdentity) {
  KNTarc src = KNTinit();
  src.len = 3;
  // The fields are filled by hand because KNTadd_coord would supply the index map, and this case
  // needs coordinates without one.
  src.coord = d2t(3, 3);
  testing::internal::CaptureStderr();
  KNTarc *c = KNTcopy_el(&src);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "WARNING! in KNTcopy. knt_ptr contains a set of coordinate without corresponding "
            "indexes\n.\t\t adding indexes in the copy\n.");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c->index[i], i);
  KNTfree_arc(c);
  KNTfree_arc(&src);
}

TEST(KNTarc, ListOperations) {
  KNTarc head = found_local_chain(5);
  EXPECT_EQ(KNTlast(&head), &head);
  KNTarc el = found_local_chain(2);
  el.arc_type = 'S';
  KNTarc *first = KNTpush(&head, &el);
  // KNTpush appends a copy, so el can be changed and pushed again without touching the first
  // element.
  el.arc_type = 'C';
  KNTarc *second = KNTpush(&head, &el);
  EXPECT_EQ(head.next, first);
  EXPECT_EQ(first->next, second);
  EXPECT_EQ(KNTlast(&head), second);
  EXPECT_EQ(first->arc_type, 'S');
  EXPECT_EQ(second->arc_type, 'C');
  EXPECT_NE(first->coord, el.coord);
  EXPECT_EQ(KNTlast(nullptr), nullptr);
  KNTarc uninit = KNTinit();
  uninit.is_init = 0;
  // KNTlast answers an uninitialized record with null, while KNTpush refuses it with an error.
  EXPECT_EQ(KNTlast(&uninit), nullptr);

  /* Releases both copies and the head's arrays; the head itself is local. */
  KNTfree_arc(&head);
  EXPECT_EQ(head.next, nullptr);
  EXPECT_EQ(head.coord, nullptr);
  KNTfree_arc(&head); /* a second release finds nothing left to free */
  // The pushed copies had their own arrays, so those of el are still held here and need their own
  // release.
  KNTfree_arc(&el);
}

TEST(KNTarc, RemoveReturnsTheNext) {
  // The head comes from the heap here because KNTremove_arc releases the record it is given; head
  // must not be used after that call.
  KNTarc *head = KNTinit_ptr();
  KNTarc el = found_local_chain(2);
  KNTarc *copy = KNTpush(head, &el);
  KNTarc *rest = KNTremove_arc(head);
  EXPECT_EQ(rest, copy);
  // Removing the last element returns null, so a caller can feed each result back in until the
  // list is gone.
  EXPECT_EQ(KNTremove_arc(rest), nullptr);
  KNTfree_arc(&el);
}

// The call is a plain function pointer, so the lambdas below cannot capture and each has to build
// its own records.
struct Refusal {
  const char *what;
  void (*call)();
  const char *msg;
};

// GoogleTest runs suites whose name ends in DeathTest before the others, so the suffix matters.
class KNTarcDeathTest : public testing::TestWithParam<Refusal> {};

TEST_P(KNTarcDeathTest, RefusesWithItsMessage) {
  // The death check runs the call in a child process, so a refusal ends that child and the
  // remaining cases still run.
  EXPECT_DEATH(torvex_test::as_program([&] { GetParam().call(); }),
               run_frame_regex(GetParam().msg));
}

// The generator at the end turns the field what into the test name, so these words must be unique
// and hold nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Refusals, KNTarcDeathTest,
    testing::Values(Refusal{"push_null",
                            [] {
                              KNTarc e = KNTinit();
                              KNTpush(nullptr, &e);
                            },
                            "KNTpush: using wrongly initialized KNTarc \n"},
                    Refusal{"push_uninit",
                            [] {
                              KNTarc h = KNTinit(), e = KNTinit();
                              h.is_init = 0;
                              KNTpush(&h, &e);
                            },
                            "KNTpush: using wrongly initialized KNTarc \n"},
                    Refusal{"copy_uninit",
                            [] {
                              KNTarc s = KNTinit();
                              s.is_init = 0;
                              KNTcopy_el(&s);
                            },
                            "tryng to copy a non initialized knt_struct!\n"},
                    Refusal{"copy_matrix_without_coord",
                            [] {
                              // The message names KNTadd_matrix, not KNTcopy_el: a memo without
                              // coordinates can be created but not copied.
                              KNTarc s = KNTinit_matrix(2);
                              KNTcopy_el(&s);
                            },
                            "KNTadd_matrix: knt_ptr->len not set\n"},
                    Refusal{"add_coord_twice",
                            [] {
                              KNTarc k = KNTinit();
                              KNTadd_coord(1, nullptr, nullptr, &k);
                              KNTadd_coord(1, nullptr, nullptr, &k);
                            },
                            "KNTadd_coord: trying to overwrite already set knt_ptr->len\n"},
                    Refusal{"add_coord_over_arrays",
                            [] {
                              KNTarc k = KNTinit();
                              int idx[1] = {0};
                              // The length is still unset here, so the call gets past the length
                              // check and is stopped by the pointer that is already in place.
                              k.index = idx;
                              KNTadd_coord(1, nullptr, nullptr, &k);
                            },
                            "KNTadd_coord: tryng to append coord or index to non - NULL pointer\n"},
                    Refusal{"matrix_without_len",
                            [] {
                              KNTarc k = KNTinit();
                              KNTadd_matrix(&k);
                            },
                            "KNTadd_matrix: knt_ptr->len not set\n"},
                    Refusal{"matrix_twice",
                            [] {
                              KNTarc k = KNTinit();
                              KNTadd_coord(1, nullptr, nullptr, &k);
                              KNTadd_matrix(&k);
                              KNTadd_matrix(&k);
                            },
                            "KNTadd_matrix: tryng to append matrix to non - NULL pointer\n"},
                    Refusal{"memo_end_outside",
                            [] {
                              // Valid ends run from 0 to 3, so 4 is the first one outside; reading
                              // is refused just as setting is.
                              KNTarc k = KNTinit_matrix(4);
                              KNTtype_get(&k, 1, 4);
                            },
                            "KNTtype: arc ends outside the chain\n"},
                    Refusal{"memo_negative_end",
                            [] {
                              KNTarc k = KNTinit_matrix(4);
                              KNTtype_set(&k, -1, 2, 0);
                            },
                            "KNTtype: arc ends outside the chain\n"},
                    Refusal{"memo_missing",
                            [] {
                              // This record lacks both a memo and a length, and the missing memo
                              // is what gets reported.
                              KNTarc k = KNTinit();
                              KNTtype_set(&k, 0, 1, 0);
                            },
                            "KNTtype_set: the chain has no knot-type memo\n"},
                    Refusal{"remove_null", [] { KNTremove_arc(nullptr); },
                            "KNTremove_arc: trying to access non-allocated list"}),
    [](const testing::TestParamInfo<Refusal> &i) { return std::string(i.param.what); });

/* A refusal of the library like any other (torvex::Error), which a host
 * catches: no process exit from the core. */
TEST(KNTarc, AddCoordIndexWithoutCoordIsRefused) {
  KNTarc k = KNTinit();
  int idx[2] = {0, 1};
  try {
    KNTadd_coord(2, nullptr, idx, &k);
    // Reached when the call returns normally, so a silent acceptance cannot pass as success.
    ADD_FAILURE() << "no refusal";
  } catch (const torvex::Error &e) {
    EXPECT_STREQ(e.what(), "KNTadd_coord: an index map given without coordinates");
  }
  EXPECT_EQ(k.coord, nullptr); /* nothing allocated before the refusal */
  KNTfree_arc(&k);
}
