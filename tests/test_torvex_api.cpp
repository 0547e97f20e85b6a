/* The library API: the same results as the programs for the same seed, errors as exceptions. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "KNT_io.h"
#include "curves.h"
#include "prng.h"
#include "run.h"
#include "torvex/torvex.h"

namespace {

// The trailing slash lets a bare file name such as rings.dat be appended as it stands.
const std::string kExamples = std::string(TORVEX_SOURCE_DIR) + "/examples/";

/* The configurations of an example file as the programs read them. */
std::vector<torvex::Chain> read_chains(const std::string &name, bool ring) {
  // A fatal ASSERT needs a function returning void, so a file that does not open is recorded with
  // EXPECT and the empty list goes back. Callers then stop on their own count check or on the
  // range check of at().
  std::vector<torvex::Chain> out;
  FILE *fp = fopen((kExamples + name).c_str(), "r");
  EXPECT_NE(fp, nullptr);
  if (!fp) return out;
  KNTarc *a;
  // A null arc ends the reading. The loop does not tell the end of the file from a configuration
  // the reader gave up on, so a short list shows only in the caller's checks.
  while ((a = ring ? KNTIOread_ring(fp) : KNTIOread_linear(fp)) != nullptr) {
    torvex::Chain c;
    c.ring = ring;
    // Coordinates are flattened: bead i fills places 3*i to 3*i + 2, the layout that the indexing
    // with 3 * j below relies on.
    for (int i = 0; i < a->len; i++)
      for (int d = 0; d < 3; d++) c.xyz.push_back(a->coord[i][d]);
    out.push_back(c);
    // The coordinates were copied into c above, so the arc can go before the next one is read.
    KNTfree_arc(a);
  }
  fclose(fp);
  return out;
}

/* A result line as the API would write it: "index \t" then per arc
 * "\tA1 A2\tNAME\t start end length \t", or the unknot line. */
std::string line_of(int index, const torvex::Result &r, torvex::Search s) {
  for (const torvex::SearchResult &sr : r.searches) {
    if (sr.search != s) continue;
    // The type of the whole chain decides here, before any arc is looked at. The strings are
    // compared exactly, so the trailing space belongs to the format.
    if (!r.knot.knotted()) return std::to_string(index) + " \t1 1\tUN\t -1 -1 -1 ";
    std::string line = std::to_string(index) + " ";
    for (const torvex::Arc &a : sr.arcs)
      line += "\t" + std::to_string(a.knot.adet1) + " " + std::to_string(a.knot.adet2) + "\t" +
              a.knot.name + "\t " + std::to_string(a.start) + " " + std::to_string(a.end) + " " +
              std::to_string(a.length) + " \t";
    return line;
  }
  // This marker takes the place of a line when the wanted search is absent from the result, so
  // that the failed comparison names the reason.
  return "(search not run)";
}

/* The data lines of a result file. */
std::vector<std::string> data_lines(const std::string &path) {
  std::vector<std::string> out;
  // Dropping comment and blank lines makes the position in the list the configuration number,
  // which the lookup expected[k][i] needs.
  for (const std::string &l : run_lines(run_read(path)))
    if (!l.empty() && l[0] != '#') out.push_back(l);
  return out;
}

// One row of the parameter table. The ring flag selects the reader, the repeated closing bead and
// the test's name, so it has to agree with both the program and the file.
struct program_case {
  const char *program;
  const char *file;
  bool ring;
  std::vector<std::string> options;
  bool streams; /* -j: configuration i from prng_stream_seed(seed, i) */
};

class ApiMatchesPrograms : public testing::TestWithParam<program_case> {};

/* Every configuration of the example, one API call each, gives the line the
 * program wrote: alone in a file with -r S, or within a -j run with the
 * configuration's stream seed. */
TEST_P(ApiMatchesPrograms, ArcsOfEverySearch) {
  const program_case &pc = GetParam();
  const std::vector<torvex::Chain> chains = read_chains(pc.file, pc.ring);
  ASSERT_GE(chains.size(), 2u);
  const int seed = 7;
  torvex::Settings s;
  s.seed = seed;
  // The order BU, TD, UNS is kept in the file prefixes and in the comparison loop below, where the
  // counter k ties them together.
  s.searches = {torvex::Search::BU, torvex::Search::TD, torvex::Search::UNS};
  // Only -e is carried over to the API settings. Another option put into a case would reach the
  // program alone, and the two sides would no longer run under the same settings.
  for (const std::string &o : pc.options)
    if (o == "-e") s.refine = true;
  const std::string dir = run_temp_dir("api");
  // One list per search, filled only for a -j run: expected[1][2] is the TD line of configuration
  // 2. Without streams the wanted line is read from the one.dat results inside the loop.
  std::vector<std::vector<std::string>> expected(3);
  if (pc.streams) {
    run_write(dir + "/in.dat", run_read(kExamples + pc.file));
    std::vector<std::string> args = {"-b", "-t", "-u", "-r", std::to_string(seed), "-j", "2"};
    args.insert(args.end(), pc.options.begin(), pc.options.end());
    args.push_back("in.dat");
    ASSERT_EQ(run_program(pc.program, args, dir).status, 0);
    int k = 0;
    for (const char *p : {"BU__", "TD__", "UNS__"})
      expected[k++] = data_lines(dir + "/" + p + "in.dat");
  }
  for (size_t i = 0; i < chains.size(); i++) {
    torvex::Settings si = s;
    if (pc.streams) {
      // The program numbers its configurations from 0 within the file, so the same i gives the
      // same seed here.
      si.seed = prng_stream_seed(seed, (long long)i);
    } else {
      /* The configuration alone in a file, numbered 0. */
      FILE *fp = fopen((dir + "/one.dat").c_str(), "w");
      const torvex::Chain &c = chains[i];
      fprintf(fp, "%d\n", c.beads() + (pc.ring ? 1 : 0));
      for (int b = 0; b < c.beads() + (pc.ring ? 1 : 0); b++) {
        // The modulo closes a ring: with 5 beads the count is 6 and b = 5 gives j = 0, so bead 0
        // is written again. For an open chain b stays below beads() and the modulo changes
        // nothing.
        const int j = b % c.beads();
        // Seventeen significant digits bring a double back exactly when it is read as a double.
        // With fewer, the program could work on slightly different coordinates from those the API
        // gets.
        fprintf(fp, "%.17g %.17g %.17g\n", c.xyz[3 * j], c.xyz[3 * j + 1], c.xyz[3 * j + 2]);
      }
      // Closing flushes the buffered text, which has to be on disk before the program starts.
      fclose(fp);
      std::vector<std::string> args = {"-b", "-t", "-u", "-r", std::to_string(seed)};
      args.insert(args.end(), pc.options.begin(), pc.options.end());
      args.push_back("one.dat");
      ASSERT_EQ(run_program(pc.program, args, dir).status, 0);
    }
    const torvex::Result r = torvex::locate(chains[i], si);
    EXPECT_EQ(r.beads, chains[i].beads());
    int k = 0;
    for (torvex::Search x : {torvex::Search::BU, torvex::Search::TD, torvex::Search::UNS}) {
      const char *prefix = k == 0 ? "BU__" : (k == 1 ? "TD__" : "UNS__");
      // The index in the line is the place in the file the program read: i in the whole example, 0
      // for a configuration alone.
      const std::string got = line_of(pc.streams ? (int)i : 0, r, x);
      const std::string want =
          pc.streams ? expected[k][i] : data_lines(dir + "/" + prefix + "one.dat")[0];
      EXPECT_EQ(got, want) << pc.file << " configuration " << i << " " << prefix;
      k++;
    }
  }
  run_remove_dir(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ApiMatchesPrograms,
    testing::Values(program_case{"Torvex_ring", "rings.dat", true, {}, false},
                    program_case{"Torvex_ring", "rings.dat", true, {"-e"}, true},
                    program_case{"Torvex_linear", "chains.dat", false, {}, false},
                    program_case{"Torvex_linear", "chains.dat", false, {"-e"}, true}),
    [](const testing::TestParamInfo<program_case> &info) {
      // The names come out as ring, ring_refined_j, linear and linear_refined_j. GoogleTest
      // demands unique names of letters, digits and underscores, so a new case has to differ in
      // one of these three parts.
      return std::string(info.param.ring ? "ring" : "linear") +
             (info.param.options.empty() ? "" : "_refined") + (info.param.streams ? "_j" : "");
    });

// A negative value stands for an absent one and matches an empty table field, while 0 is kept and
// printed as 0.
std::string field_of(int v) { return v < 0 ? "" : std::to_string(v); }

/* map() gives the map file's cells and the table's fingerprint columns of
 * the program run with --map on the chain alone, for rings and open chains,
 * with one closure and with random ones. */
TEST(Api, MapIsTheProgramsMap) {
  struct map_case {
    const char *program, *file;
    bool ring;
    int closures;
    size_t index; /* a knotted configuration of the file */
  };
  const std::string dir = run_temp_dir("apimap");
  for (const map_case &mc : {map_case{"Torvex_linear", "chains.dat", false, 0, 0},
                             map_case{"Torvex_linear", "chains.dat", false, 3, 0},
                             map_case{"Torvex_ring", "rings.dat", true, 0, 1}}) {
    // at() throws if the file holds too few configurations, which fails the test before anything
    // is compared.
    const torvex::Chain c = read_chains(mc.file, mc.ring).at(mc.index);
    FILE *fp = fopen((dir + "/one.dat").c_str(), "w");
    ASSERT_NE(fp, nullptr);
    fprintf(fp, "%d\n", c.beads() + (mc.ring ? 1 : 0));
    for (int b = 0; b < c.beads() + (mc.ring ? 1 : 0); b++) {
      const int j = b % c.beads();
      fprintf(fp, "%.17g %.17g %.17g\n", c.xyz[3 * j], c.xyz[3 * j + 1], c.xyz[3 * j + 2]);
    }
    fclose(fp);
    std::vector<std::string> args = {"-b", "-r", "5", "--map", "--map-stride", "8", "-o", "t.tsv"};
    // Zero closures leaves the option out, so the first and last cases run the program with its
    // own default closure.
    if (mc.closures)
      args.insert(args.end(), {"--closures", "random:" + std::to_string(mc.closures)});
    args.push_back("one.dat");
    const run_result pr = run_program(mc.program, args, dir);
    ASSERT_EQ(pr.status, 0) << pr.err;
    // These settings repeat the program's arguments: seed 5 for -r 5 and stride 8 for --map-stride
    // 8. Change them together.
    torvex::Settings s;
    s.seed = 5;
    s.map_stride = 8;
    s.closures = mc.closures;
    s.threads = 3; /* the cells do not depend on it */
    const torvex::Map m = torvex::map(c, s);
    EXPECT_EQ(m.beads, c.beads());
    EXPECT_EQ(m.ring, mc.ring);
    EXPECT_EQ(m.stride, 8);
    std::vector<std::string> lines = run_lines(run_read(dir + "/t_map.tsv"));
    // One line stands ahead of the cells in the map file, hence the + 1 here and lines[i + 1] for
    // cell i.
    ASSERT_EQ(lines.size(), m.cells.size() + 1) << mc.file;
    for (size_t i = 0; i < m.cells.size(); i++) {
      const torvex::MapCell &x = m.cells[i];
      // A cell holds only an index into m.knots, and at() turns an index out of range into a test
      // failure.
      const torvex::Knot &k = m.knots.at(x.knot);
      std::string want = "0\t" + std::to_string(x.start) + "\t" + std::to_string(x.end) + "\t" +
                         k.name + "\t" + std::to_string(k.adet1) + "\t" + std::to_string(k.adet2);
      if (mc.closures) {
        // With random closures a seventh field holds the probability. It is compared as a number
        // within 1e-3 and then cut off at the last tab, so that the six fields before it can still
        // be compared as text.
        const std::vector<std::string> f = run_fields(lines[i + 1]);
        ASSERT_EQ(f.size(), 7u);
        EXPECT_NEAR(std::stod(f[6]), x.probability, 1e-3);
        lines[i + 1].resize(lines[i + 1].rfind('\t'));
      }
      ASSERT_EQ(lines[i + 1], want) << mc.file << " cell " << i;
    }
    const std::vector<std::string> head = run_fields(run_lines(run_read(dir + "/t.tsv"))[0]);
    const std::vector<std::string> row = run_fields(run_lines(run_read(dir + "/t.tsv"))[1]);
    // Columns are found by their header name, so their order in the table does not matter. A
    // missing column gives a text that fails the comparisons, and std::stod throws on it.
    auto col = [&](const char *name) {
      for (size_t k = 0; k < head.size(); k++)
        if (head[k] == name) return row.at(k);
      return std::string("(no column)");
    };
    EXPECT_EQ(col("knot"), m.knot.name);
    // Without this check a core missing on both sides would pass, since -1 becomes an empty text
    // and equals an empty field.
    EXPECT_GE(m.core_start, 0);
    EXPECT_EQ(col("core_start"), field_of(m.core_start));
    EXPECT_EQ(col("core_end"), field_of(m.core_end));
    EXPECT_EQ(col("core_length"), field_of(m.core_length));
    EXPECT_EQ(col("depth"), field_of(m.depth));
    EXPECT_EQ(col("slipknot"), m.slipknot ? m.slip_knot.name : "");
    EXPECT_EQ(col("loop_start"), field_of(m.loop_start));
    EXPECT_EQ(col("slip_end"), field_of(m.slip_end));
    if (mc.closures) {
      EXPECT_EQ(col("dominant"), m.dominant.name);
      EXPECT_NEAR(std::stod(col("probability")), m.dominant.probability, 1e-3);
    }
  }
  run_remove_dir(dir);
}

/* identify_many numbers its rings as Torvex_identify -j does. */
/* A ring file of the chains, at full precision (a ring repeats bead 0). */
std::string ring_file_text(const std::vector<torvex::Chain> &rings) {
  std::string text;
  // A double printed with %.17g takes at most 24 characters, as in a negative number with a
  // three-digit exponent. Three of them, two spaces, the line end and the closing null make 76,
  // which fits in 96.
  char line[96];
  for (const torvex::Chain &c : rings) {
    text += std::to_string(c.beads() + 1) + "\n";
    for (int b = 0; b <= c.beads(); b++) {
      const int j = b % c.beads();
      snprintf(line, sizeof line, "%.17g %.17g %.17g\n", c.xyz[3 * j], c.xyz[3 * j + 1],
               c.xyz[3 * j + 2]);
      text += line;
    }
  }
  return text;
}

// Three ways to the same answer are tied together: the batch call against the program with -j,
// each ring of the batch against a single call with its stream seed, and a single call against the
// program without -j.
TEST(Api, IdentifyManyEqualsTorvexIdentifyWithStreams) {
  const std::vector<torvex::Chain> ex = read_chains("rings.dat", true);
  ASSERT_EQ(ex.size(), 3u);
  /* Rings of one size, so that they fit one array: trefoil, figure-eight, trefoil. */
  const std::vector<torvex::Chain> rings = {ex[1], ex[2], ex[1]};
  ASSERT_EQ(rings[0].beads(), rings[1].beads());
  const std::string dir = run_temp_dir("api");
  run_write(dir + "/in.dat", ring_file_text(rings));
  const run_result pr = run_program("Torvex_identify", {"-r", "11", "-j", "2", "in.dat"}, dir);
  ASSERT_EQ(pr.status, 0);
  std::vector<std::string> lines;
  for (const std::string &l : run_lines(pr.out))
    if (!l.empty() && l[0] != '#') lines.push_back(l);
  ASSERT_EQ(lines.size(), rings.size());
  // The batch call takes bare coordinates, ring after ring, with no counts and no repeated bead 0
  // between them. Ring i starts at 3 * beads * i, which is why the rings must be of one size.
  std::vector<double> all;
  for (const torvex::Chain &c : rings) all.insert(all.end(), c.xyz.begin(), c.xyz.end());
  torvex::Settings s;
  s.seed = 11;
  const std::vector<torvex::Knot> ks =
      torvex::identify_many(all.data(), (int)rings.size(), rings[0].beads(), s);
  for (size_t i = 0; i < rings.size(); i++) {
    EXPECT_EQ(std::to_string(i) + "\t" + std::to_string(ks[i].adet1) + " " +
                  std::to_string(ks[i].adet2) + "\t" + ks[i].name,
              lines[i]);
    torvex::Settings one = s;
    one.seed = prng_stream_seed(11, (long long)i);
    EXPECT_EQ(torvex::identify(rings[i], one).name, ks[i].name);
  }
  EXPECT_EQ(ks[0].name, "3_1");
  EXPECT_EQ(ks[1].name, "4_1");
  /* Without -j one ring alone in a file with -r S: identify with seed S. */
  run_write(dir + "/one.dat", ring_file_text({rings[1]}));
  const run_result one = run_program("Torvex_identify", {"-r", "5", "one.dat"}, dir);
  torvex::Settings five;
  five.seed = 5;
  const torvex::Knot k = torvex::identify(rings[1], five);
  // The line is searched for in the whole output, so other lines around it do no harm. The line
  // end is part of the text, so a longer name that starts the same way does not match.
  EXPECT_NE(one.out.find("0\t" + std::to_string(k.adet1) + " " + std::to_string(k.adet2) + "\t" +
                         k.name + "\n"),
            std::string::npos)
      << one.out;
  run_remove_dir(dir);
}

torvex::Chain chain_of(const curve_pts &pts, bool ring) {
  torvex::Chain c;
  c.ring = ring;
  for (const auto &p : pts) c.xyz.insert(c.xyz.end(), p.begin(), p.end());
  return c;
}

TEST(Api, RefusalsThrowTheProgramsMessageAndLeaveTheLibraryUsable) {
  const torvex::Chain trefoil = chain_of(curve_torus(2, 3, 120), true);
  torvex::Settings s;
  // The trefoil is built with 120 beads, so a start of 500 lies far outside it.
  s.bracket_start = 500;
  try {
    torvex::locate(trefoil, s);
    // Reached only if locate returns normally. An exception of another type passes the catch below
    // and fails the test as well.
    ADD_FAILURE() << "no refusal";
  } catch (const torvex::Error &e) {
    // rfind with position 0 can match only at the start, so this tests the beginning of the
    // message and leaves its remainder free.
    EXPECT_EQ(std::string(e.what()).rfind("Out of boundaries search starting point.", 0), 0u)
        << e.what();
  }
  torvex::Chain bad = trefoil;
  // Place 7 is 3 * 2 + 1, the y coordinate of bead 2.
  bad.xyz[7] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(torvex::locate(bad, {}), torvex::Error);
  // One value fewer leaves a length that is no multiple of 3, so the last bead is incomplete.
  bad.xyz.pop_back();
  EXPECT_THROW(torvex::identify(bad, {}), torvex::Error);
  // Lengths near 1e-160 have squares near 1e-320, below the smallest normal double of about
  // 2.2e-308, where digits are lost. Such a chain is expected to be refused, not given a type.
  torvex::Chain tiny = chain_of(curve_scaled(curve_torus(2, 3, 60), 1e-160), true);
  EXPECT_THROW(torvex::locate(tiny, {}), torvex::Error);
  // Rows count from 0, so the table size itself is the first index past the end.
  EXPECT_THROW(torvex::table_row(torvex::table_size()), torvex::Error);
  /* After the refusals: the hull service and the workspace were released. */
  const torvex::Result r = torvex::locate(trefoil, {});
  EXPECT_EQ(r.knot.name, "3_1");
  ASSERT_EQ(r.searches.size(), 1u);
  EXPECT_FALSE(r.searches[0].arcs.empty());
}

TEST(Api, ChainsWithoutKnotTypeAreNoErrors) {
  /* Two bonds crossing: beads 0-1 and 2-3 of a bow tie. */
  const torvex::Chain bow =
      chain_of({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}, {-1, 1, 1}}, true);
  const torvex::Contact c = torvex::contact(bow);
  EXPECT_TRUE(c.touches);
  EXPECT_EQ(c.first, 0);
  EXPECT_EQ(c.second, 2);
  const torvex::Knot k = torvex::identify(bow, {});
  // The chain is valid input with no knot type, so the answer comes back as a value with a reason,
  // unlike the refusals above, which throw.
  EXPECT_FALSE(k.identifiable);
  EXPECT_EQ(k.name, "??");
  EXPECT_EQ(k.reason, "the bonds from beads 0 and 2 meet in space: the chain intersects itself");
  const torvex::Result r = torvex::locate(bow, {});
  EXPECT_FALSE(r.knot.identifiable);
  EXPECT_TRUE(r.searches.empty());
  const torvex::Knot two = torvex::identify(chain_of({{0, 0, 0}, {1, 0, 0}}, true), {});
  EXPECT_EQ(two.reason, "a ring of 2 beads is no polygon");
  EXPECT_FALSE(torvex::contact(chain_of(curve_torus(2, 3, 90), true)).touches);
}

TEST(Api, TableLookups) {
  // The size is pinned: adding or removing table rows means changing this number.
  EXPECT_EQ(torvex::table_size(), 893);
  EXPECT_EQ(torvex::table_row(0).name, "UN");
  const torvex::Knot t = torvex::table_row(1);
  EXPECT_EQ(t.name, "3_1");
  EXPECT_EQ(t.adet1, 3);
  EXPECT_EQ(t.adet2, 7);
  /* Every row sharing a row's determinants lists it, fewest crossings first. */
  for (int row = 0; row < torvex::table_size(); row++) {
    const torvex::Knot k = torvex::table_row(row);
    ASSERT_FALSE(k.candidates.empty());
    bool listed = false;
    // Starting at -1 lets the unknot, counted as 0 crossings, come first.
    int last = -1;
    for (const std::string &n : k.candidates) {
      /* a sum's crossings are its factors' (3_1#6_1: 9; the last sum is 7_6X7_6) */
      int crossings = 0;
      for (size_t at = 0; n != "UN" && at < n.size(); at = n.find_first_of("#X", at) + 1) {
        // stoi stops at the first character that is no digit. For 3_1#6_1 it reads 3 at place 0,
        // the loop steps past the # at place 3, and it reads 6 at place 4, giving 9.
        crossings += std::stoi(n.substr(at));
        // The loop must be left here after the last factor: find_first_of would return npos, and
        // npos + 1 wraps to 0, which would start the name over without end.
        if (n.find_first_of("#X", at) == std::string::npos) break;
      }
      // Equal counts are allowed, since several candidates may have the same number of crossings.
      EXPECT_GE(crossings, last) << n;
      last = crossings;
      listed = listed || n == k.name;
    }
    EXPECT_TRUE(listed) << k.name;
  }
  EXPECT_EQ(torvex::table_lookup(3, 7).front().name, "3_1");
  // A pair of determinants that the table does not hold gives an empty list and no exception.
  EXPECT_TRUE(torvex::table_lookup(2, 2).empty());
}

TEST(Api, CloseKeepsTheBeadsAndTheKnot) {
  const std::vector<torvex::Chain> chains = read_chains("chains.dat", false);
  for (const torvex::Chain &open : chains) {
    const torvex::Chain ring = torvex::close(open, 3);
    EXPECT_TRUE(ring.ring);
    ASSERT_GT(ring.beads(), open.beads());
    // The original beads keep their places and exact values at the front, so the added closing
    // beads come after them and bead numbers of the open chain remain valid in the ring.
    for (size_t i = 0; i < open.xyz.size(); i++) EXPECT_EQ(ring.xyz[i], open.xyz[i]);
    EXPECT_EQ(torvex::close(open, 3).xyz, ring.xyz) << "same seed, same closure";
    EXPECT_EQ(torvex::identify(ring, {}).name, torvex::identify(open, {}).name);
  }
}

} // namespace
