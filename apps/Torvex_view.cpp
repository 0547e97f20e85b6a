/* Torvex_view: one self-contained HTML page (three.js inlined) showing the chains of a run in 3D
 * with the knotted arcs, cores and knot maps of its -o table. */
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "KNT_main.h"
#include "build_date.h"
#include "KNT_structopt.h"
#include "KNT_traj.h"
#include "KNT_view.h"
#include "messages.h"

namespace {

// The page is compiled in as raw bytes, so the program needs no template file when it runs.
// view_main takes its length from sizeof, which counts the whole array.
const unsigned char kTemplate[] = {
#include "view_page.inc"
};
const char *kThreeDir = "/usr/share/javascript/three";
// Order matters: OrbitControls.js attaches itself to the THREE object that three.min.js defines,
// so the library must come first in the joined script.
const char *kThreeFiles[] = {"three.min.js", "examples/js/controls/OrbitControls.js"};

void print_usage(FILE *out, const char *program) {
  fprintf(out,
          "usage: %s -o PAGE.html [options] TABLE INPUT [INPUT ...]\n"
          "  TABLE: the -o table of a Torvex_ring or Torvex_linear run; INPUT: the files it read,\n"
          "  in the same order. Writes one HTML file that opens from disk with no network.\n"
          "  -o FILE         the page to write (required)\n"
          "  --map FILE      the knot map of a --map run (default: TABLE's _map.tsv beside it, "
          "when the\n"
          "                  table has the core columns and that file exists)\n"
          "  --no-map        no knot map even when one is found\n"
          "  -f FMT          input format: lammps, xyz, coords, pdb, cif (default: detected)\n"
          "  -n N            beads per chain when the input does not say, as given to the run\n"
          "  --ring          the chains are rings (default, except for pdb and cif)\n"
          "  --linear        the chains are open (default for pdb and cif)\n"
          "  --chain NAME    pdb, cif: the chain kept (repeatable), as given to the run\n"
          "  --model N       pdb, cif: the model kept (repeatable), as given to the run\n"
          "  --gaps RULE     pdb, cif: joined or split at chain breaks, as given to the run\n"
          "  --title TEXT    the page's title (default: the table's name)\n"
          "  --three DIR     where three.js lies (default %s, Debian's libjs-three)\n"
          "  -h              this help\n"
          "  --version       print the version and the build date and exit\n",
          program, kThreeDir);
}

[[noreturn]] void usage_error(const char *program, const std::string &what) {
  fprintf(stderr, "%s: %s\n", program, what.c_str());
  print_usage(stderr, program);
  program_exit(1);
}

bool is_file(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Returns the whole file as bytes, with no line-end translation. Both failures end in failed(),
// and the code after it counts on control not coming back.
std::string read_file(const std::string &path) {
  FILE *fp = fopen(path.c_str(), "rb");
  if (!fp) {
    const std::string msg = "could not read " + path + ": " + strerror(errno);
    failed(msg.c_str());
  }
  std::string s;
  char buf[1 << 16];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp)) > 0) s.append(buf, n);
  // fread returns 0 at the end of the file and on an error alike, so ferror tells them apart; it
  // must be asked before fclose ends the stream.
  const bool bad = ferror(fp);
  fclose(fp);
  if (bad) failed(("could not read " + path).c_str());
  return s;
}

std::string three_source(const std::string &dir) {
  std::string js;
  for (const char *f : kThreeFiles) {
    const std::string p = dir + "/" + f;
    if (!is_file(p)) {
      const std::string msg =
          "three.js not found: " + p + " (install Debian's libjs-three, or give --three DIR)";
      failed(msg.c_str());
    }
    // The line break keeps a file that ends in a // comment without a newline from swallowing the
    // start of the next one.
    if (!js.empty()) js += "\n";
    js += read_file(p);
  }
  /* nothing in the library may close its script element (as torvex.view) */
  for (size_t at = js.find("</script"); at != std::string::npos; at = js.find("</script", at + 2))
    js.replace(at, 2, "<\\/");
  return js;
}

/* knots.tsv -> knots_map.tsv, as the locators name the map after the table. */
std::string map_name(const std::string &table) {
  // A dot starts an extension only when it comes after the last slash: out.d/knots gives
  // out.d/knots_map.tsv, not out_map.tsv.
  const size_t slash = table.rfind('/');
  const size_t dot = table.rfind('.');
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                               ? table.substr(0, dot)
                               : table;
  return stem + "_map.tsv";
}

std::string base_name(const std::string &p) {
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Appends one KNTV_conf per configuration to page.confs, in reading order, and each new set of
// residue labels to page.labels. It reads page.ring, so the caller must settle that first.
void read_chains(KNTV_page &page, const std::vector<const char *> &inputs, KNTT_format fmt,
                 int chain_len, const KNTS_options &sopt) {
  KNTT_reader *r = KNTT_alloc(inputs.data(), (int)inputs.size(), fmt, page.ring ? 1 : 0, chain_len);
  KNTT_set_structure_options(r, sopt);
  // Maps a label set's key to its index in page.labels, so configurations with the same labels
  // share a single entry instead of repeating it.
  std::map<std::string, int> label_index;
  KNTT_conf c;
  try {
    while (KNTT_next(r, &c)) {
      KNTV_conf v;
      v.frame = c.frame;
      v.has_timestep = c.has_timestep != 0;
      v.timestep = c.timestep;
      v.molecule = c.molecule;
      v.labels = -1;
      // Coordinates lie flat, three per bead: y of bead 2 is at 3 * 2 + 1 = 7. The cast makes the
      // product a size_t, so it is not limited to the range of int.
      v.xyz.resize(3 * (size_t)c.chain->len);
      for (int i = 0; i < c.chain->len; ++i)
        for (int k = 0; k < 3; ++k) v.xyz[3 * (size_t)i + k] = c.chain->coord[i][k];
      KNTfree_arc(c.chain);
      if (c.trace) {
        // The control characters mark where each field ends, so residue 1 with name 2A and residue
        // 12 with name A get different keys. Where names is shorter than residues, the missing
        // names count as empty.
        std::string key = c.trace->chain + '\x1f';
        for (size_t i = 0; i < c.trace->residues.size(); ++i)
          key += c.trace->residues[i] + '\x1e' +
                 (i < c.trace->names.size() ? c.trace->names[i] : "") + '\x1f';
        auto it = label_index.find(key);
        if (it == label_index.end()) {
          // The size before the push below is the index the new entry will get, so the emplace has
          // to come first.
          it = label_index.emplace(key, (int)page.labels.size()).first;
          page.labels.push_back({c.trace->chain, c.trace->residues, c.trace->names});
        }
        v.labels = it->second;
      }
      page.confs.push_back(std::move(v));
    }
  } catch (...) {
    // Release the reader on an exception too, then pass the exception on; the normal path frees it
    // after the loop.
    KNTT_free(r);
    throw;
  }
  KNTT_free(r);
}

int view_main(int argc, char **argv) {
  const std::string program_name = base_name(argv[0]);
  const char *program = program_name.c_str();
  std::string out, map, title, three = kThreeDir;
  bool no_map = false;
  // -1 means neither --ring nor --linear was given, which leaves the choice to the input format
  // further down.
  int ring = -1;
  int chain_len = 0;
  int have_fmt = 0;
  KNTT_format fmt = KNTT_COORDS;
  KNTS_options sopt;
  std::vector<const char *> pos;
  for (int i = 1; i < argc; ++i)
    if (strcmp(argv[i], "--version") == 0) { /* wherever it stands, as in the other programs */
      // This pass comes before any parsing, so it wins over a bad option to its left and counts
      // even where it stands as an option's value.
      build_version_line(stdout, program);
      program_exit(0);
    }
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument and advances i through the reference capture, so the loop does not
    // read the value as an option. A value may itself begin with a dash.
    auto value = [&]() -> const char * {
      if (i + 1 >= argc) usage_error(program, "option " + a + " needs a value");
      return argv[++i];
    };
    if (a == "-h" || a == "--help") {
      print_usage(stderr, program);
      program_exit(0);
    } else if (a == "-o") {
      out = value();
    } else if (a == "--map") {
      map = value();
    } else if (a == "--no-map") {
      no_map = true;
    } else if (a == "--title") {
      title = value();
    } else if (a == "--three") {
      three = value();
    } else if (a == "--ring" || a == "--linear") {
      ring = a == "--ring";
    } else if (a == "-f") {
      const char *v = value();
      if (!KNTT_parse_format(v, &fmt)) usage_error(program, std::string("unknown format ") + v);
      have_fmt = 1;
    } else if (a == "-n") {
      const char *v = value();
      char *end = nullptr;
      const long n = strtol(v, &end, 10);
      // An empty string, trailing text such as 12x and values out of range are refused. strtol
      // clamps a number too large for long to its limit, which the upper bound also catches, and
      // what passes fits the int below.
      if (!*v || *end || n < 3 || n > 100000000) {
        fprintf(stderr, "Option -n needs an integer value of at least 3, not \"%s\".\n", v);
        print_usage(stderr, program);
        program_exit(1);
      }
      chain_len = (int)n;
    } else if (a == "--chain") {
      KNTSO_apply(&sopt, KNTSO_OPT_CHAIN, value());
    } else if (a == "--model") {
      KNTSO_apply(&sopt, KNTSO_OPT_MODEL, value());
    } else if (a == "--gaps") {
      // A lone - falls through to the positional arguments, where it may stand as an input; the
      // file check below skips it.
      KNTSO_apply(&sopt, KNTSO_OPT_GAPS, value());
    } else if (a.size() > 1 && a[0] == '-') {
      fprintf(stderr, "Unknown option `%s'.\n", a.c_str());
      print_usage(stderr, program);
      program_exit(1);
    } else {
      pos.push_back(argv[i]);
    }
  }
  if (out.empty()) usage_error(program, "give the page to write with -o");
  if (pos.size() < 2) usage_error(program, "give the table and the input it came from");
  const char *table = pos[0];
  const std::vector<const char *> inputs(pos.begin() + 1, pos.end());
  for (const char *in : inputs)
    if (strcmp(in, "-") && !is_file(in)) {
      printf("Could not open file %s .\n", in);
      program_exit(1);
    }
  // pos holds the table as well as the inputs, so this check covers both.
  if (KNTT_names_input(pos.data(), (int)pos.size(), out.c_str())) {
    printf("Output file %s is one of the input files.\n", out.c_str());
    program_exit(1);
  }
  // The first input decides the format for all of them.
  if (!have_fmt) fmt = KNTT_detect(inputs[0]);

  KNTV_page page;
  page.ring = ring >= 0 ? ring == 1 : !KNTSO_is_structure(fmt);
  page.title = title.empty() ? base_name(table) : title;
  std::vector<std::vector<std::string>> rows = KNTV_read_tsv(table);
  if (rows.empty()) failed((std::string(table) + ": empty table").c_str());
  page.columns = rows[0];
  for (const char *need : {"frame", "molecule", "knot"})
    if (std::find(page.columns.begin(), page.columns.end(), need) == page.columns.end())
      failed((std::string(table) + ": not a Torvex table (no column " + need + ")").c_str());
  page.rows.assign(rows.begin() + 1, rows.end());
  // The data rows were copied into the page, so this drops the second copy before the chains are
  // read.
  rows.clear();
  const bool has_core =
      std::find(page.columns.begin(), page.columns.end(), "core_start") != page.columns.end();
  // The default map is taken up under these conditions, while a file named with --map goes to the
  // reader without them. --no-map overrides both.
  if (map.empty() && !no_map && has_core && is_file(map_name(table))) map = map_name(table);
  if (!map.empty() && !no_map) page.maps = KNTV_read_map(map.c_str());

  const std::string three_js = three_source(three);
  read_chains(page, inputs, fmt, chain_len, sopt);
  const std::string html = KNTV_fill(std::string((const char *)kTemplate, sizeof kTemplate),
                                     three_js, KNTV_data_json(page));
  // Opened once the page is complete in memory, so an error before this point leaves an existing
  // file of that name untouched.
  FILE *fp = fopen(out.c_str(), "wb");
  if (!fp) {
    printf("Could not open file %s .\n", out.c_str());
    program_exit(1);
  }
  fwrite(html.data(), 1, html.size(), fp);
  close_written(fp, out.c_str());
  fprintf(stderr, "%s: %zu configurations, %zu table rows%s, %.1f MB\n", out.c_str(),
          page.confs.size(), page.rows.size(), page.maps.empty() ? "" : ", knot map",
          html.size() / 1e6);
  return 0;
}

} // namespace

int main(int argc, char **argv) { return torvex_main(argc, argv, view_main); }
