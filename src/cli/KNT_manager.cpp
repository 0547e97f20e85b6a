/* KNT_manager: settings, search managers, result files and brackets. */
#include "KNT_manager.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <libgen.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "build_date.h"
#include "KNT_cli.h"
#include "KNT_closures.h"
#include "KNT_contact.h"
#include "KNT_identify.h"
#include "KNT_io.h"
#include "KNT_lib.h"
#include "KNT_map.h"
#include "KNT_outlock.h"
#include "KNT_workers.h"
#include "KNT_traj.h"
#include "KNT_refine.h"
#include "messages.h"
#include "my_memory.h"
#include "prng.h"

// Shown in the first line of the help text by locator_help. It is not written into the result
// files or the settings line.
#define KNTM_VERSION "1.5"
// Size of the text buffers that receive a printed knot (its determinants and name) from
// KNTID_print_knot. The functions that print rows declare their own local buffer of this size.
#define KNTM_KNOT_TXT 128
/* -m reserves rows for 8 x memlen segments up front (O(memlen) memory; the
 * workspace grows on demand past it); kept within ALX_MAX_DIM. */
#define KNTM_MAX_MEMLEN (ALX_MAX_DIM / 8)
// Marks arg_arc_start as not yet captured, for restore_option_bracket. The -2 of an absent -F
// could not serve, since -2 is itself a value that gets captured. INT_MIN cannot arrive as a given
// start, because KNTM_check_brackets refuses a negative -F first.
#define KNTM_NOT_CAPTURED INT_MIN

// Template for the bottom-up search, copied into param->search by set_default_behaviour.
// searchManagers_init then replaces the bracket and stride in the copy and opens its file. The
// letter 'S' is the tag print_results compares with each arc's arc_type, so it has to match what
// the locating function stores. The prefix already ends in an underscore and result_file_name adds
// one more, which gives names such as BU__a.dat.
const searchManager_t BUsearch_DEFAULT = {-2,
                                          -2,
                                          0,
                                          KNTCqhull_hybrid_close_subchain,
                                          KNTL_BUloc_rect1,
                                          'S',
                                          "BU_",
                                          "Bottom-up search",
                                          "",
                                          nullptr,
                                          ""};
// Differs from the bottom-up template in its locating function, its arc tag 'C' and its texts. The
// tags of the three templates must stay distinct: the arcs of a chain hang in one list, and
// print_results picks out a search's own arcs by the tag alone.
const searchManager_t TDsearch_DEFAULT = {-2,
                                          -2,
                                          0,
                                          KNTCqhull_hybrid_close_subchain,
                                          KNTL_TDloc_rect1,
                                          'C',
                                          "TD_",
                                          "Top-down search",
                                          "",
                                          nullptr,
                                          ""};
// Third template, with arc tag 'U'. The initialiser is positional, as in the two templates above,
// so a member added to or moved in searchManager_t has to be followed in all three.
const searchManager_t UNSsearch_DEFAULT = {-2,
                                           -2,
                                           0,
                                           KNTCqhull_hybrid_close_subchain,
                                           KNTL_UNSloc_rect1,
                                           'U',
                                           "UNS_",
                                           "Bottom-up search - no check on complementary arc",
                                           "",
                                           nullptr,
                                           ""};

/* ------------------------------------------------------------------ */
/* Settings and command line                                           */

namespace {

/* The search schemes, in the order of param_t's search arrays: a new scheme
 * is one row here (its manager, option letter, help and output lines). */
struct scheme_row {
  // Template that set_default_behaviour copies by value into param->search. The run changes the
  // copy, and the template stays constant.
  const searchManager_t *manager;
  char letter;
  // Applies as long as no scheme letter is on the command line. Once one is named,
  // read_command_line replaces the whole set: -t alone runs top-down without bottom-up.
  int on_by_default;
  const char *option_help;
  const char *output_help;
};

// A row's position is the search's index in param->search, param->search_type and
// parse_state::selected, and it also sets the order of the schemes in the help, the result files
// and the workers' output streams.
const scheme_row kSchemes[] = {
    {&BUsearch_DEFAULT, 'b', 1, "Perform bottom-up search. ( DEFAULT )",
     "shortest knotted portion. Bottom-up search"},
    {&TDsearch_DEFAULT, 't', 0, "Perform top-down search.",
     "shortest continuously knotted portion. Top-down search"},
    {&UNSsearch_DEFAULT, 'u', 0, "Perform bottom-up search without checking the complementary arc.",
     "bottom-up search, without unknottedness check on the complementary arc"},
};
// Loops over this table run to KNTM_NSEARCH, not to the table's own size. With a row too few they
// would read past its end, so a mismatch stops the build.
static_assert(sizeof kSchemes / sizeof kSchemes[0] == KNTM_NSEARCH, "one row per search");

// Returns the index into kSchemes, or -1 when the code belongs to another option. apply_option
// passes every code through here first, so a scheme letter must not be reused for another option.
int scheme_of_letter(int letter) {
  for (int i = 0; i < KNTM_NSEARCH; i++)
    if (kSchemes[i].letter == letter) return i;
  return -1;
}

/* The options the locators share with Torvex_identify, one row each; where
 * the two describe different outputs the row holds both help lines. */
struct shared_row {
  KNTCLI_option option;      /* with the locators' help line */
  const char *identify_help; /* Torvex_identify's, or null: the same */
};

// Rows are found by their option code, so their order here is free; locator_options decides the
// order of the help. The limits in the help lines are literal text, whereas the check of -x uses
// ALX_MAX_DIM - 1, so a change of that constant must be carried into the text by hand.
const shared_row kShared[] = {
    {{'h', nullptr, KNTCLI_FLAG, nullptr, "print this help and exit."}, nullptr},
    {{'r', nullptr, KNTCLI_INT, "seed",
      "set the pseudo random number generator's seed. Default: use time()+getpid()."},
     nullptr},
    {{'x', nullptr, KNTCLI_RANGED, "crossings",
      "identification budget: a configuration whose simplified projection has more crossings "
      "is reported as ?? with a warning and not searched. Default 12000, at most 46339."},
     "identification budget: a ring whose simplified projection has more crossings is reported "
     "as ?? with a warning (default 12000, 1 to 46339)."},
    {{'f', nullptr, KNTCLI_TEXT, "format",
      "input format: lammps (text dumps), xyz, coords (the format below), pdb or cif "
      "(protein structures: Calpha traces). Default: detected from the name or the first "
      "lines of the first input file."},
     "input format: lammps (text dumps), xyz, coords, pdb or cif (protein structures: "
     "Calpha traces). Default: detected from the name or the first lines of the first input "
     "file."},
    {{'n', nullptr, KNTCLI_INT, "N",
      "beads per chain, when the input does not say (dumps without a mol column, xyz "
      "frames holding several chains). Default: one chain per frame."},
     "beads per ring, when the input does not say (dumps without a mol column, xyz frames "
     "holding several rings). Default: one ring per frame."},
    {{'o', nullptr, KNTCLI_PATH, "file",
      "also write one tab-separated table of all results (header: frame timestep molecule "
      "beads adet1 adet2 knot candidates search start end length; candidates: every table "
      "row with the two determinants, joined by |)."},
     "also write one tab-separated table (header: frame timestep molecule beads adet1 adet2 "
     "knot candidates search start end length; the last four empty)."},
    {{'q', nullptr, KNTCLI_FLAG, nullptr, "no progress line on a terminal."}, nullptr},
    {{KNTM_OPT_SUMMARY, "summary", KNTCLI_PATH, "file",
      "write the run's summary into file instead of the standard error stream."},
     nullptr},
    {{KNTM_OPT_OUTDIR, "outdir", KNTCLI_PATH, "folder",
      "write the result files into folder (default: the input file's folder; the current "
      "folder for a pipe or -), and -o and --summary files named without a folder."},
     "put the -o and --summary files named without a folder into folder."},
    {{'j', nullptr, KNTCLI_RANGED, "workers",
      "run on this many worker processes (0: one per available core); each configuration "
      "gets its own random stream from the seed and its index, so the result files do not "
      "depend on the number of workers."},
     "run on this many worker processes (0: one per available core); each ring gets its own "
     "random stream from the seed and its index, so the output does not depend on the number "
     "of workers."},
    {{KNTM_OPT_NAME, "name", KNTCLI_TEXT, "rule",
      "knot names printed: first (default), the first table row with the two determinants; "
      "simplest, the row with the fewest crossings among them (3_1#3_1 instead of 8_20). "
      "The determinants, the searches and their arcs are the same under both."},
     "knot names printed: first (default), the first table row with the two determinants; "
     "simplest, the row with the fewest crossings among them (3_1#3_1 instead of 8_20)."},
};

/* The locators' options: the scheme letters, then the others. */
std::vector<KNTCLI_option> locator_options(void) {
  // The same list serves the parser (read_command_line) and the help (locator_help), so an option
  // added here is both accepted and described. It still needs a case in apply_option or in one of
  // the functions apply_option calls, because an unhandled code is silently ignored there.
  std::vector<KNTCLI_option> opts;
  opts.push_back(KNTM_shared_option(KNTM_LOCATOR, 'h'));
  for (const scheme_row &row : kSchemes)
    opts.push_back({row.letter, nullptr, KNTCLI_FLAG, nullptr, row.option_help});
  const KNTCLI_option stride[] = {
      {'s', nullptr, KNTCLI_INT, "max_stride",
       "maximum stride for rectification. Default is 2% of the chain length (length / 50). "
       "Negative values set the stride to unlimited."},
      {'m', nullptr, KNTCLI_RANGED, "mem_size",
       "USE WITH CAUTION! Expected length of the chain after simplification; sizes the "
       "identification memory. Default 1000, at most 5792."},
  };
  for (const KNTCLI_option &o : stride) opts.push_back(o);
  opts.push_back(KNTM_shared_option(KNTM_LOCATOR, 'r'));
  opts.push_back(KNTM_shared_option(KNTM_LOCATOR, 'x'));
  const KNTCLI_option brackets[] = {
      {'B', nullptr, KNTCLI_RANGED, "closures",
       "closure budget: a search that would close more arcs of one configuration stops and "
       "writes its knot type with -1 -1 -1 (not localised) and a warning. Default: no "
       "budget. For the knot type of long complex chains: their searches close most arcs."},
      {'F', nullptr, KNTCLI_INT, "start",
       "first bead of the search bracket (beads counted from 0). Rings: with -F alone the "
       "bracket runs once round the ring from start."},
      {'T', nullptr, KNTCLI_INT, "end",
       "last bead of the search bracket. Linear chains: default the last bead; rings: with -T "
       "alone the bracket runs once round the ring, ending at end."},
      {'P', nullptr, KNTCLI_PATH, "file",
       "previous result file: each configuration's bracket becomes the first arc of its line, "
       "widened by a twentieth of the chain length on each side (rings: with -F or -T)."},
      {'d', nullptr, KNTCLI_FLAG, nullptr,
       "also print the beads of every reported arc on the standard error stream."},
      {'c', nullptr, KNTCLI_TEXT, "letter",
       "closure letter written in the settings line (default H); every search closes its arcs "
       "with the convex-hull closure whatever the letter."},
  };
  for (const KNTCLI_option &o : brackets) opts.push_back(o);
  // Each code must have a row in kShared or among KNTSO_options. KNTM_shared_option fails on an
  // unknown one, and that would stop even the printing of the help.
  const int inputs_and_outputs[] = {'f', 'n', 'o', 'q', KNTM_OPT_SUMMARY, KNTM_OPT_OUTDIR, 'j'};
  for (int code : inputs_and_outputs) opts.push_back(KNTM_shared_option(KNTM_LOCATOR, code));
  opts.push_back({'e', nullptr, KNTCLI_FLAG, nullptr,
                  "refine every reported arc to bead resolution on the unrectified chain: its "
                  "ends move one bead at a time while it keeps the knot (and, for -b and -t, its "
                  "complement stays unknotted), so the knotted length no longer depends on the "
                  "seed."});
  opts.push_back(KNTM_shared_option(KNTM_LOCATOR, KNTM_OPT_NAME));
  for (const KNTCLI_option &o : KNTSO_options()) opts.push_back(o);
  opts.push_back({KNTM_OPT_MAP, "map", KNTCLI_FLAG, nullptr,
                  "also write the knot fingerprint: the knot type of every subchain (see "
                  "--map-stride), into a file named after the table or the input (_map.tsv)."});
  opts.push_back({KNTM_OPT_MAP_STRIDE, "map-stride", KNTCLI_INT, "K",
                  "with --map: subchain ends every K beads (default 1, every pair)."});
  return opts;
}

/* Skips every leading line that begins with '#': the header of a result
 * file of this suite, of any length, or none. */
void skip_comment_lines(FILE *fp) {
  // The test consumes the first character of each line. When it is not '#', it belongs to the
  // first data line and is pushed back; otherwise a line starting "12 " would lose its 1 and its
  // index would no longer match the configuration. At the end of the file there is nothing to push
  // back.
  int c;
  while ((c = fgetc(fp)) == '#') readeol(fp);
  if (c != EOF) ungetc(c, fp);
}

// Given twice, -P keeps the last file and closes the earlier one. The file is opened while the
// options are parsed, so before a result file is opened for writing. Its name is kept for the
// error messages and for the test that no output is this same file.
void open_prev_search(param_t *param, const char *name) {
  if (param->fin_prev_search) fclose(param->fin_prev_search);
  param->fin_prev_search = nullptr;
  if (strlen(name) >= KNTM_FNAME_LEN) failed("Can not open file passed with option -P.");
  strcpy(param->fname_prev_search, name);
  param->f_prev_search = 1;
  param->fin_prev_search = fopen(name, "r");
  if (!param->fin_prev_search) failed("Can not open file passed with option -P.");
  skip_comment_lines(param->fin_prev_search);
}

/* --map and --map-stride; false for any other option. */
bool apply_map_option(param_t *param, int code, const char *text, int num) {
  // Returning true means the option is dealt with, and apply_option stops there. The map file
  // itself is opened later by torvex_initialize, once the table name that its own name may derive
  // from is settled.
  switch (code) {
    case KNTM_OPT_MAP:
      /* The map splits one chain over this machine's processes; the ranks
       * of a message-passing run would each compute it all. */
      if (KNTW_get_cluster()) {
        fprintf(stderr,
                "Option --map is not available in the message-passing programs; use the "
                "plain program with -j.\n");
        program_exit(1);
      }
      param->map = 1;
      return true;
    case KNTM_OPT_MAP_STRIDE:
      // The parsed num is tested, and text is used just to quote the user's word in the message. A
      // stride of 1 is the smallest accepted; the 0 set by set_default_behaviour therefore means
      // that the option was not given.
      if (num < 1) {
        fprintf(stderr, "Option --map-stride needs a positive number of beads, not \"%s\".\n",
                text);
        program_exit(1);
      }
      param->map_stride = num;
      return true;
    default:
      return false;
  }
}

/* An -o or --summary name placed inside --outdir; refused like any name
 * that cannot be opened when it grows too long. */
void place_in_outdir(char *name, const char *outdir) {
  // An empty name means the option was not given, and it must stay empty: later code tests the
  // first character to decide whether there is a table or a summary at all.
  if (!name[0]) return;
  const std::string path = KNTCLI_output_path(name, outdir);
  // A length equal to KNTM_FNAME_LEN is refused too, since the copy below needs one more byte for
  // the terminating zero.
  if (path.size() >= KNTM_FNAME_LEN) output_open_failed(path.c_str(), ENAMETOOLONG);
  strcpy(name, path.c_str());
}

/* The input files are the words that are not options, in any place; when
 * the last option took the only other word as its value (-c FILE), that
 * word is the input too. Result files are named after the first input.
 * Decides whether the run reads through KNT_traj. */
void settle_inputs(param_t *param, int argc, char **argv, int first, char *last_word) {
  /* The parser has moved the words that are not options to the end. */
  if (first >= argc) {
    // The slot is written back explicitly because the parser reorders argv, so the last element
    // need not be the word the user typed last. last_word was saved before parsing for this
    // purpose.
    argv[argc - 1] = last_word;
    first = argc - 1;
  }
  // Points into argv and copies nothing, so argv has to stay alive and unchanged for as long as
  // param is used. The trajectory reader gets this same pointer later.
  param->inputs = argv + first;
  param->ninputs = argc - first;
  strcpy(param->filename, param->inputs[0]); /* fits: KNTCLI_open_input refuses longer names */
  /* Every input is checked now, before any result file is written. */
  for (int i = 1; i < param->ninputs; i++) KNTCLI_check_input(param->inputs[i]);
  // The names move into --outdir before they are compared with the inputs. Compared earlier, a
  // table name that becomes an input's path only through the folder would pass the check and that
  // input would be overwritten.
  KNTM_place_outputs(param);
  for (const char *out : {param->table_name, param->summary_name})
    KNTCLI_refuse_input_as_output(param->inputs, param->ninputs, out);
  // Detection is skipped when -f was given. The next line depends on the result, as a detected
  // format other than coords is one of the reasons to use the trajectory reader, so these two
  // steps must keep their order.
  if (!param->f_format) param->in_format = KNTT_detect(param->filename);
  param->traj_mode = KNTM_reads_trajectories(param);
}

/* What the parser has seen so far. */
struct parse_state {
  param_t *param;
  const KNTCLI_program *prog;
  // Filled beside param->search_type and copied over it after parsing. Writing to search_type
  // directly would leave the default bottom-up search switched on when just -t is given.
  int selected[KNTM_NSEARCH]; /* schemes named on the command line */
  int any_selected;
};

/* A whole number in [lo, hi] for option -opt; anything else ends the run with
 * the program's help text (exit status 1). */
int ranged_value(const KNTCLI_program *prog, char opt, const char *text, int lo, int hi) {
  // KNTCLI_int reports whether the text is a number, and the range is tested after that. With the
  // limits 1 to 5792 of -m, "5792" is accepted, while "0", "5793" and "12x" print the message and
  // the help and end the run.
  int v = 0;
  if (!KNTCLI_int(text, &v) || v < lo || v > hi) {
    fprintf(stderr, "Option -%c takes a whole number from %d to %d, got \"%s\".\n", opt, lo, hi,
            text);
    prog->help(stderr, prog->name);
    program_exit(1);
  }
  return v;
}

// Callback of KNTCLI_parse, called with the parse_state handed over as ctx. The code is offered to
// the schemes, then the shared options, then the map options, and the switch takes what is left.
// The first taker ends the search, so a code handled earlier never reaches the switch.
void apply_option(void *ctx, int code, const char *text, int num) {
  parse_state *state = static_cast<parse_state *>(ctx);
  param_t *param = state->param;
  const int scheme = scheme_of_letter(code);
  if (scheme >= 0) {
    state->selected[scheme] = 1;
    state->any_selected = 1;
    return;
  }
  if (KNTM_apply_shared_option(param, state->prog, KNTM_LOCATOR, code, text, num)) return;
  if (apply_map_option(param, code, text, num)) return;
  switch (code) {
    case 'd':
      param->print_conf = 1;
      break;
    case 'e':
      param->refine = 1;
      break;
    case 'c': // an empty letter would cut the settings line short
      if (text[0] != '\0') param->closure_type = text[0];
      break;
    case 's':
      // Goes through the setter and not a plain assignment, because the smallest stride and the
      // flag that selects the settings line's wording have to change with it.
      KNTM_set_max_stride(param, num);
      break;
    case 'm':
      param->memlen = ranged_value(state->prog, 'm', text, 1, KNTM_MAX_MEMLEN);
      fprintf(stderr, "Warning: Memory will be allocated to store %d beads.\n", param->memlen);
      fprintf(stderr, "Segmentation faults may result if the memory is not sufficient\n");
      break;
    case 'B':
      // The lower limit is 1 because 0 in closure_budget stands for no budget.
      param->closure_budget = ranged_value(state->prog, 'B', text, 1, INT_MAX);
      break;
    case 'F':
      // The chain length is not known yet, so the value is stored as given. KNTM_check_brackets
      // refuses a negative one after parsing, and the upper limit is tested for each configuration
      // by the set_search_brackets functions. The flag records that the option was given, which
      // the value alone would not show.
      param->arc_start = num;
      param->f_arc_start = 1;
      break;
    case 'T':
      param->arc_end = num;
      param->f_arc_end = 1;
      break;
    case 'P':
      open_prev_search(param, text);
      break;
    default:
      break;
  }
}

// Takes the stream and program name as arguments since it has several callers: print_help, the
// parser through the program description, ranged_value after a bad number, and read_command_line
// when there are no arguments.
void locator_help(FILE *e, const char *program) {
  char date[32];
  build_date_text(__DATE__, date, sizeof date);
  fprintf(e, " \n");
  fprintf(e,
          "%s %s version %s\n\nLocates knotted portions on rings (Torvex_ring) or on open "
          "linear chains (Torvex_linear)\n",
          date, "KNT_manager", KNTM_VERSION);
  fprintf(e,
          "The program identifies the knot of every configuration and, when it is knotted, "
          "the knotted portion according to different search schemes [1].\n");
  fprintf(e,
          "Different search schemes identify different entanglement properties of a chain "
          "and may in general give different results.\n");
  fprintf(e, "For a detailed study, see ref [2].\n");
  fprintf(e, "Search schemes (one result file each):");
  // The comma is printed in front of each scheme but the first, so the list reads "-b ..., -t ...,
  // -u ..." and the full stop is added by the next print. A new row of kSchemes shows up here
  // without a change.
  for (int i = 0; i < KNTM_NSEARCH; i++)
    fprintf(e, "%s -%c %s", i ? "," : "", kSchemes[i].letter, kSchemes[i].manager->fout_expl);
  fprintf(e, ".\nIf no search scheme is specified, only:");
  for (int i = 0; i < KNTM_NSEARCH; i++)
    if (kSchemes[i].on_by_default) fprintf(e, " -%c", kSchemes[i].letter);
  fprintf(e, "\n");
  fprintf(e, "[1] Knot localisation on rings and open chains:\n");
  fprintf(e, "    the shortest knotted arc, found bottom-up or top-down, each candidate arc\n");
  fprintf(e, "    closed into a loop through the convex hull of its beads and then identified.\n");
  fprintf(e, "[2] Comparison of the search schemes:\n");
  fprintf(e, "    bottom-up (shortest knotted arc with unknotted complement), top-down\n");
  fprintf(e,
          "    (shortest continuously knotted arc) and bottom-up without the complement check.\n");
  fprintf(e, "-------------------------------------------------------\n");
  fprintf(e, "usage: %s [options] input_file\n", program);
  fprintf(e, "   or: %s [options] input_file input_file ...\n", program);
  fprintf(e, "Options and input files may come in any order; - reads the standard input.\n");
  fprintf(e, "Several files (a numbered series) are read in the order given; result files\n");
  fprintf(e, "are named after the first.\n");
  fprintf(e, "Inputs may be LAMMPS text dumps (-f lammps: columns id, mol when present, and\n");
  fprintf(e, "xu yu zu, or x y z with ix iy iz, or xs ys zs), xyz frames (-f xyz), or\n");
  fprintf(e, "coordinate files (-f coords) in the format:\n\tN\n\tx y z\n\tx y z\n\t...\n");
  fprintf(e, "where N is the number of coordinate lines of the configuration.\n");
  fprintf(e, "Rings (Torvex_ring): the last line x_(N-1) y_(N-1) z_(N-1) repeats the first;\n");
  fprintf(e, "linear chains (Torvex_linear): the first and last points differ.\n");
  fprintf(e, "Several configurations can be given one after the other in the same input file.\n");
  fprintf(e, "Without -f the format is detected from the first lines of the first input file\n");
  fprintf(e, "(a pipe or - cannot be looked into: give -f lammps or -f xyz for those).\n");
  fprintf(e, "\n");
  fprintf(e, "OUTPUT (next to the input file, in the current folder for a pipe or -,\n");
  fprintf(e, "or in the --outdir folder)\n");
  for (const scheme_row &row : kSchemes)
    fprintf(e, "%-4s [ -%c option ]: %s\n", row.manager->fout_prefix, row.letter, row.output_help);
  fprintf(e, "OUTPUT FILE FORMAT:\n index Adet_1 Adet_2 knot start end length\n");
  fprintf(e,
          " where index is the index of the configuration (from 0),\n Adet_1 and Adet_2 are "
          "the Alexander determinants and knot the knot's name,\n");
  fprintf(e, " start end and length are the starting point,\n");
  fprintf(e, " ending point and length of the knotted portion.\n");
  fprintf(e, " If more portions are found they are printed on the same line.\n");
  fprintf(e, "-------------------------------------------------------\n");
  fprintf(e, "OPTIONS: \n");
  // Built afresh for each call. The vector must outlive the call that prints it, as the printer
  // gets a bare pointer and a count.
  const std::vector<KNTCLI_option> opts = locator_options();
  KNTCLI_print_options(e, opts.data(), (int)opts.size());
  fprintf(e, " \n");
}

} // namespace

// Looks in the structure options first and then in kShared, so a code present in both would
// resolve to the structure option. A code found in neither is a programming error and ends in
// failed(), which is why there is no return value for it.
KNTCLI_option KNTM_shared_option(KNTM_program program, int code) {
  for (const KNTCLI_option &o : KNTSO_options())
    if (o.code == code) return o;
  for (const shared_row &row : kShared)
    if (row.option.code == code) {
      // A copy, so that the help line can be exchanged for Torvex_identify while the constant
      // table keeps the locators' text.
      KNTCLI_option o = row.option;
      if (program == KNTM_IDENTIFY && row.identify_help) o.help = row.identify_help;
      return o;
    }
  failed("KNTM_shared_option: no shared option with this code.");
}

// True means the option was one of the shared ones and has been stored; false leaves it to the
// caller's own options. Bad values do not come back as false: they end the run here with a
// message.
bool KNTM_apply_shared_option(param_t *param, const KNTCLI_program *prog, KNTM_program program,
                              int code, const char *text, int num) {
  switch (code) {
    case 'r':
      param->seed = num;
      return true;
    case 'j':
      param->workers = KNTW_workers_or_exit(num);
      return true;
    case 'x':
      param->max_crossings = ranged_value(prog, 'x', text, 1, ALX_MAX_DIM - 1);
      return true;
    case 'f': {
      KNTT_format fmt;
      if (!KNTT_parse_format(text, &fmt)) {
        fprintf(stderr, "Unknown input format \"%s\" (-f lammps, xyz, coords, pdb or cif).\n",
                text);
        program_exit(1);
      }
      param->in_format = fmt;
      param->f_format = 1;
      return true;
    }
    case 'n':
      // -n must be at least 1 because a chain_len of 0 means it was not given. A positive value
      // also makes KNTM_reads_trajectories choose the trajectory reader.
      param->chain_len = num;
      if (param->chain_len < 1) {
        fprintf(stderr, "Option -n needs a positive number of beads per %s, not \"%s\".\n",
                program == KNTM_IDENTIFY ? "ring" : "chain", text);
        program_exit(1);
      }
      return true;
    case 'o':
    case KNTM_OPT_SUMMARY:
    case KNTM_OPT_OUTDIR: {
      // The three options differ just in their destination buffer. An empty word is refused below
      // because an empty buffer means that the option is absent, so it would otherwise be ignored
      // without a message. The length test comes before the copy, which has no bound of its own.
      char *dst = code == 'o' ? param->table_name
                              : (code == KNTM_OPT_SUMMARY ? param->summary_name : param->outdir);
      if (text[0] == '\0') output_open_failed(text, ENOENT);
      if (strlen(text) >= KNTM_FNAME_LEN) output_open_failed(text, ENAMETOOLONG);
      strcpy(dst, text);
      return true;
    }
    case 'q':
      param->quiet = 1;
      return true;
    case KNTM_OPT_CHAIN:
    case KNTM_OPT_GAPS:
    case KNTSO_OPT_MODEL:
      KNTSO_apply(&param->structure, code, text);
      return true;
    case KNTM_OPT_NAME:
      if (!KNTID_name_rule_from_text(text, &param->name_rule)) {
        fprintf(stderr, "Unknown naming rule \"%s\" (--name first or simplest).\n", text);
        program_exit(1);
      }
      return true;
    default:
      return false;
  }
}

// The plain reader is kept for one coordinate file without -f, -n, -o or --summary. Table and
// summary belong to the report that torvex_initialize opens in trajectory mode, so asking for
// either forces that mode. --outdir and -j alone do not. The call needs in_format, the names and
// ninputs already settled.
int KNTM_reads_trajectories(const param_t *param) {
  return param->in_format != KNTT_COORDS || param->f_format || param->chain_len > 0 ||
         param->table_name[0] || param->summary_name[0] || param->ninputs > 1;
}

// Must run once, after the options are parsed: --outdir may come after -o on the command line, so
// the names cannot be placed while parsing.
void KNTM_place_outputs(param_t *param) {
  place_in_outdir(param->table_name, param->outdir);
  place_in_outdir(param->summary_name, param->outdir);
}

void print_help(void) { locator_help(stderr, program_invocation_short_name); }

// Must run before read_command_line, since the parser only stores what the user gave. Zero or an
// empty string mostly means not given, and the f_ flags tell a given value from a default where
// the value alone would not.
void set_default_behaviour(param_t *param) {
  param->_min_stride = 2;
  param->_simp_sweeps = 4;
  param->fin_prev_search = nullptr;
  param->memlen = KNTM_DEFAULT_MEMLEN;
  param->seed = KNTCLI_default_seed();
  param->max_stride = 0;
  // -2 stands for no -F, and likewise for -T below. It shows up in the settings line as it is, and
  // the set_search_brackets functions replace it with real beads when they know the chain.
  param->arc_start = -2;
  param->arc_end = -2;
  param->print_conf = 0;
  param->closure_type = 'H';
  for (int i = 0; i < KNTM_NSEARCH; i++) {
    param->search_type[i] = kSchemes[i].on_by_default;
    param->search[i] = *kSchemes[i].manager;
  }
  param->counter = 0;
  param->kntid_ws = nullptr;
  param->f_arc_start = 0;
  param->f_arc_end = 0;
  param->f_prev_search = 0;
  param->f_max_stride = 0;
  // No format chosen yet. settle_inputs replaces it by detection, unless -f has already stored
  // one.
  param->in_format = -1;
  param->structure = KNTS_options();
  param->map = 0;
  param->map_stride = 0;
  param->map_name[0] = '\0';
  param->map_out = nullptr;
  param->map_tally = nullptr;
  param->f_format = 0;
  param->chain_len = 0;
  param->quiet = 0;
  param->ninputs = 0;
  param->inputs = nullptr;
  param->table_name[0] = '\0';
  param->summary_name[0] = '\0';
  param->outdir[0] = '\0';
  param->traj_mode = 0;
  param->report = nullptr;
  param->refine = 0;
  // The sign matters to run_all_configurations: from 0 up the configurations go to worker
  // processes, below 0 they are computed one after the other in this process.
  param->workers = KNTW_default_workers();
  param->max_crossings = 0;
  param->closure_budget = 0;
  param->arg_arc_start = KNTM_NOT_CAPTURED;
  param->arg_arc_end = KNTM_NOT_CAPTURED;
  param->prev_bracket = 0;
  param->name_rule = KNTID_NAME_FIRST;
  param->lines = nullptr;
  param->candidates = 0;
  param->workers_name = nullptr;
}

// Derives the smallest stride by halving max_stride once for each simplification sweep, with a
// floor of 2. With 4 sweeps, 100 gives 100 / 16 = 6; 50 gives 3, which is raised to the rule's
// fixed 2; 64 is the first stride to give 4. Negative (unlimited) and zero strides also give 2.
// _simp_sweeps must be set before the call.
void KNTM_set_max_stride(param_t *param, int stride) {
  param->max_stride = stride;
  param->f_max_stride = 1;
  int ms = param->max_stride / myipow(2, param->_simp_sweeps);
  if (param->max_stride < 0 || ms <= 3) ms = 2;
  param->_min_stride = ms;
}

// Tests just the sign, so that a bad value is refused before a result file is opened. The flags
// are needed because the unset values are -2 and would fail the test themselves.
void KNTM_check_brackets(const param_t *param) {
  if (param->f_arc_start && param->arc_start < 0)
    failed("Search starting point (-F) can not be negative.");
  if (param->f_arc_end && param->arc_end < 0)
    failed("Search ending point (-T) can not be negative.");
}

void read_command_line(param_t *param, int argc, char **argv) {
  // prog keeps a bare pointer into this vector, so it has to live until the parsing is over.
  const std::vector<KNTCLI_option> opts = locator_options();
  const KNTCLI_program prog = {KNTCLI_program_name(argc > 0 ? argv[0] : nullptr),
                               opts.data(),
                               (int)opts.size(),
                               false,
                               false,
                               locator_help};
  // Comes before the input is opened, so that a request for help works without an input file.
  KNTCLI_help_if_asked(&prog, argc, argv);
  if (argc < 2) {
    locator_help(stderr, prog.name);
    program_exit(1);
  }
  /* The input file is opened before the options are looked at: the first
   * word that is no option; the last word when there is none (-c FILE) or
   * an unknown option comes first. */
  const char *first_input = KNTCLI_first_operand(&prog, argc, argv);
  // Saved before the parser runs, because it moves the words of argv about. settle_inputs needs
  // the original last word when no operand is left.
  char *last_word = argv[argc - 1];
  const char *opened = first_input ? first_input : last_word;
  param->fin = KNTCLI_open_input(opened);
  parse_state state = {param, &prog, {0}, 0};
  const int first_word = KNTCLI_parse(&prog, argc, argv, apply_option, &state);
  settle_inputs(param, argc, argv, first_word, last_word);
  // The file was opened on a guess made before parsing. When the parser settles on another first
  // input, the guess is closed and the right file opened. Standard input is left open, and fin is
  // cleared first so that it does not keep pointing at a closed file if the second opening fails.
  if (strcmp(opened, param->filename) != 0) { /* the parser saw another first input */
    if (param->fin != stdin) fclose(param->fin);
    param->fin = nullptr;
    param->fin = KNTCLI_open_input(param->filename);
  }
  KNTM_check_brackets(param);
  /* Named schemes replace the default set. */
  if (state.any_selected)
    for (int i = 0; i < KNTM_NSEARCH; i++) param->search_type[i] = state.selected[i];
}

// The buffer must hold KNTM_SETTINGS_LEN bytes. One line is written, and each later setting
// replaces its final newline with more text and a new newline: "closure: H\n" becomes "closure: H
// \trefine: beads\n". If the text was cut for lack of room there is no newline at the end, and the
// additions that test for it are left out.
void settings2string(char *string, param_t *param) {
  time_t now = time(nullptr);
  struct tm lt;
  localtime_r(&now, &lt);
  int n = snprintf(string, KNTM_SETTINGS_LEN, "#%d-%d-%d %d:%d:%d -- ", lt.tm_year + 1900,
                   lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec);
  if (n < 0 || n >= KNTM_SETTINGS_LEN) return;
  char *rest = string + n;
  size_t room = KNTM_SETTINGS_LEN - n;
  if (!param->f_max_stride)
    snprintf(rest, room,
             " seed: %d \tmax_stride: auto (2%%) \tarc_start: %d \tarc_end: %d \tclosure: %c\n",
             param->seed, param->arc_start, param->arc_end, param->closure_type);
  else if (param->max_stride >= 0)
    snprintf(rest, room, " seed: %d \tmax_stride: %d \tarc_start: %d \tarc_end: %d \tclosure: %c\n",
             param->seed, param->max_stride, param->arc_start, param->arc_end, param->closure_type);
  else
    snprintf(rest, room,
             " seed: %d \t max_stride: unlimited: \t arc_start: %d \t arc_end: %d \tclosure: %c\n",
             param->seed, param->arc_start, param->arc_end, param->closure_type);
  /* Refined runs say so, since their arcs differ from unrefined ones. */
  const size_t used = strlen(string);
  if (param->refine && used > 0 && string[used - 1] == '\n')
    snprintf(string + used - 1, KNTM_SETTINGS_LEN - (used - 1), " \trefine: beads\n");
  /* A budget can leave configurations unlocalised: runs with one say so. */
  const size_t at = strlen(string);
  if (param->closure_budget > 0 && at > 0 && string[at - 1] == '\n')
    snprintf(string + at - 1, KNTM_SETTINGS_LEN - (at - 1), " \tclosure_budget: %d\n",
             param->closure_budget);
  /* Not the number of workers: the line must not depend on it. */
  const size_t len = strlen(string);
  // From 0 up, the random streams come from the seed and the configuration's index, so results can
  // differ from a run without -j at the same seed. The line has to say which of the two was used
  // for the run to be repeated.
  if (param->workers >= 0 && len > 0 && string[len - 1] == '\n')
    snprintf(string + len - 1, KNTM_SETTINGS_LEN - (len - 1), " \tstreams: %s\n",
             KNTW_STREAMS_TEXT);
  /* The default rule adds nothing, so default lines stay as they were. */
  const size_t end = strlen(string);
  if (param->name_rule == KNTID_NAME_SIMPLEST && end > 0 && string[end - 1] == '\n')
    snprintf(string + end - 1, KNTM_SETTINGS_LEN - (end - 1), " \tnames: simplest\n");
}

// The string is written with fputs and not used as a format, since it contains a percent sign. The
// prefix is printed with one more underscore, as result_file_name adds it, so BU_ is shown as BU__
// just as in the file names.
void settings2stderr(char *string, param_t *param) {
  fputs(string, stderr);
  fprintf(stderr, "Performing the following knot_searches:\n");
  for (int i = 0; i < KNTM_NSEARCH; i++) {
    if (param->search_type[i] <= 0) continue;
    fprintf(stderr, "%s\n", param->search[i].fout_expl);
    fprintf(stderr, "file prefix: %s_ \n\n", param->search[i].fout_prefix);
  }
}

/* ------------------------------------------------------------------ */
/* Run start-up, shut-down and result files                            */

namespace {

/* "<folder>/<prefix>_<basename>" of the first input: the folder from
 * KNTCLI_result_dir; "-" is named "stdin". basename may modify its
 * argument, so it gets its own copy. */
std::string result_file_name(const param_t *param, const char *prefix) {
  // For the folder "runs", the prefix "BU_" and the input "runs/a.dat" the result is
  // "runs/BU__a.dat"; standard input gives "BU__stdin". The checks before opening and
  // searchManagers_init both call this function, so the names that are checked are the names that
  // are opened.
  const char *filename = param->filename;
  char bcopy[KNTM_FNAME_LEN];
  snprintf(bcopy, sizeof bcopy, "%s", KNTCLI_is_stdin(filename) ? "stdin" : filename);
  std::string name = KNTCLI_result_dir(filename, param->outdir);
  if (name.empty() || name.back() != '/') name += "/";
  name += prefix;
  name += "_";
  name += basename(bcopy);
  return name;
}

/* Opening the result file would empty the previous search being read. */
void refuse_overwriting_prev(const param_t *param, const std::string &name) {
  if (!param->fin_prev_search || !KNTCLI_same_file(name.c_str(), param->fname_prev_search)) return;
  printf(
      "Could not open file %s : it is the -P file, which it would overwrite; give a copy "
      "with -P.\n",
      name.c_str());
  fflush(stdout);
  program_exit(1);
}

// fmt must hold exactly one %s, which receives the name. The callers pass literal formats.
[[noreturn]] void refuse_output(const char *fmt, const char *name) {
  fprintf(stderr, fmt, name);
  program_exit(1);
}

/* Before anything is opened for writing: no result file, table or summary
 * may be an input or the -P file, nor two of them one file. */
void refuse_clashing_outputs(const param_t *param) {
  // Uses the finished paths, so it needs the options parsed and the names placed in --outdir. It
  // must come before searchManagers_init, because opening an output empties it and an input or -P
  // file of the same name would then be lost.
  std::vector<std::string> results;
  for (int i = 0; i < KNTM_NSEARCH; i++)
    if (param->search_type[i] > 0)
      results.push_back(result_file_name(param, param->search[i].fout_prefix));
  const char *prev = param->fin_prev_search ? param->fname_prev_search : nullptr;
  for (const std::string &name : results) {
    refuse_overwriting_prev(param, name);
    if (KNTT_names_input(param->inputs, param->ninputs, name.c_str()))
      refuse_output("Result file %s is one of the input files.\n", name.c_str());
  }
  for (const char *out : {param->table_name, param->summary_name}) {
    if (!out[0]) continue;
    if (prev && KNTCLI_same_file(out, prev)) refuse_output("Output file %s is the -P file.\n", out);
    for (const std::string &name : results)
      if (KNTCLI_same_file(out, name.c_str()))
        refuse_output("Output file %s is one of the result files.\n", out);
  }
  KNTCLI_refuse_table_as_summary(param->table_name, param->summary_name);
}

/* Every file the run would write that another run is writing, named in one
 * refusal before anything is opened (the other ranks of a message-passing
 * run write nothing, and would find rank 0's locks). */
void refuse_outputs_in_use(const param_t *param) {
  // Collects the names first and hands them over together, which lets one message list them all.
  // The files are locked later, when each is opened, so those openings still deal with a file that
  // has been taken in between.
  if (!KNTW_writes_output()) return;
  std::vector<std::string> names;
  for (int i = 0; i < KNTM_NSEARCH; i++)
    if (param->search_type[i] > 0)
      names.push_back(result_file_name(param, param->search[i].fout_prefix));
  for (const char *out : {param->table_name, param->summary_name})
    if (out[0]) names.push_back(out);
  if (param->map) {
    char map[KNTM_FNAME_LEN];
    // Written to a local buffer because param->map_name is filled later by open_map_file. Both use
    // the same function and so get the same name.
    KNTM_map_name(map, param);
    names.push_back(map);
  }
  KNTOL_refuse_in_use(names);
}

} // namespace

// With a table the map is named after it: "out/res.tsv" gives "out/res_map.tsv". Without one it is
// named after the input: "runs/a.dat" gives "runs/MAP__a.tsv". The out buffer must hold
// KNTM_FNAME_LEN bytes, and a longer name is cut to fit.
void KNTM_map_name(char *out, const param_t *param) {
  std::string base = param->table_name[0] ? param->table_name : param->filename;
  const size_t slash = base.rfind('/');
  const size_t dot = base.rfind('.');
  // A dot counts as the start of an extension only when it comes after the last slash and is not
  // the first character after it. In "run.1/a" the dot belongs to the folder, so the stem stays
  // "run.1/a" and the map becomes "run.1/MAP__a.tsv".
  const bool ext = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string stem = ext ? base.substr(0, dot) : base;
  std::string name;
  if (param->table_name[0])
    name = stem + "_map.tsv";
  else {
    const size_t cut = slash == std::string::npos ? 0 : slash + 1;
    name = stem.substr(0, cut) + "MAP__" + stem.substr(cut) + ".tsv";
  }
  snprintf(out, KNTM_FNAME_LEN, "%s", name.c_str());
}

namespace {
/* --map: the map file, refused when it is one of the inputs. */
void open_map_file(param_t *param) {
  KNTM_map_name(param->map_name, param);
  if (KNTT_names_input(param->inputs, param->ninputs, param->map_name)) {
    fprintf(stderr, "Output file %s is one of the input files.\n", param->map_name);
    program_exit(1);
  }
  // Owned by param from here on and deleted in torvex_terminate, after its totals have been
  // written.
  param->map_tally = new KNTMAP_tally;
  pid_t holder = 0;
  // A null stream has two causes. A holder other than 0 names the process that has the file locked
  // and gets its own refusal; with holder 0 it is an ordinary failure to open.
  param->map_out = KNTOL_open(KNTW_output_name(param->map_name), &holder);
  if (!param->map_out && holder != 0) KNTOL_refuse_held(param->map_name, holder);
  if (!param->map_out) open_failed(param->map_name);
  KNTMAP_write_header(param->map_out);
  check_written(param->map_out, param->map_name);
}
} // namespace

// Called in trajectory mode only, so other code must test param->report before using it. The table
// stays null without -o, which is what the row writers test. The report is owned by param and
// released by KNTM_report_close.
void KNTM_report_open(param_t *param) {
  param->report = new KNTM_report;
  param->report->table =
      param->table_name[0]
          ? KNTRP_table_open_columns(KNTW_output_name(param->table_name),
                                     KNTSO_is_structure(param->in_format), param->map)
          : nullptr;
  param->report->summary = KNTRP_summary_alloc();
  param->report->key = KNTRP_key{0, 0, 0, 1, 0, nullptr, nullptr};
  // Null means that the summary is counted directly in this process. In a worker,
  // compute_for_workers sets it to a stream, and the entries are then written as lines for the
  // reader process to count.
  param->report->events = nullptr;
  param->report->summary_out = stderr;
  if (param->summary_name[0])
    param->report->summary_out = KNTOL_open_output(KNTW_output_name(param->summary_name));
}

// Does nothing without a report. The summary and then the map totals go to the same stream, so
// both must be written before it is closed. Standard error is not closed, since messages may still
// follow.
void KNTM_report_close(param_t *param) {
  KNTM_report *rep = param->report;
  if (!rep) return;
  KNTRP_summary_write(rep->summary_out, rep->summary);
  if (param->map_tally) KNTMAP_tally_write(rep->summary_out, *param->map_tally);
  if (rep->summary_out != stderr) close_written(rep->summary_out, param->summary_name);
  KNTRP_summary_free(rep->summary);
  KNTRP_table_close(rep->table);
  delete rep;
  param->report = nullptr;
}

// The order matters. Defaults come before the parser that overrides them, and both refusal checks
// come before searchManagers_init, which opens the result files. The report and the map follow the
// searches' files, so a refusal there comes after those have been opened. The seed is final once
// the options are read, and the random generator is started from it before the workspace is made.
void torvex_initialize(param_t *param, int argc, char **argv) {
  char settings[KNTM_SETTINGS_LEN];
  set_default_behaviour(param);
  read_command_line(param, argc, argv);
  refuse_clashing_outputs(param);
  refuse_outputs_in_use(param);
  settings2string(settings, param);
  settings2stderr(settings, param);
  searchManagers_init(param, settings);
  if (param->traj_mode) KNTM_report_open(param);
  if (param->map) open_map_file(param);
  initran_(&param->seed);
  param->kntid_ws = KNTM_workspace_alloc(param->memlen, param->max_crossings);
}

// The first size is twice memlen: the largest -m, 5792, gives 11584. max_crossings is 0 when -x
// was not given. The caller owns the workspace; the one of param is released in torvex_terminate.
KNTID_wspace *KNTM_workspace_alloc(int memlen, int max_crossings) {
  /* -m is range-checked: 2 x memlen cannot overflow. */
  KNTID_ws_var sizes = {2 * memlen, 1000, max_crossings};
  return KNTID_wspace_init(sizes);
}

// Opens a file for each enabled search; a disabled one keeps its null stream, so users of fout
// must test search_type first. The bracket copied here is that of the command line, possibly -2,
// while the bracket of each configuration is later set in param->arc_start and arc_end.
void searchManagers_init(param_t *param, char *settingsString) {
  for (int i = 0; i < KNTM_NSEARCH; i++) {
    if (param->search_type[i] <= 0) continue;
    searchManager_t *sM = &param->search[i];
    sM->st_p = param->arc_start;
    sM->end_p = param->arc_end;
    sM->S = param->max_stride;
    std::string name = result_file_name(param, sM->fout_prefix);
    // Checked before opening, so that no file is created whose name would then be cut in
    // fout_name.
    if (name.size() >= KNTM_FNAME_LEN) output_open_failed(name.c_str(), ENAMETOOLONG);
    sM->fout = KNTOL_open_output(KNTW_output_name(name.c_str()));
    snprintf(sM->fout_name, sizeof sM->fout_name, "%s", name.c_str());
    // The three header lines start with '#', settingsString supplying its own and its newline.
    // skip_comment_lines relies on that mark when the file is given to a later run with -P.
    fprintf(sM->fout, "#%s\n", sM->fout_expl);
    fputs(settingsString, sM->fout);
    fprintf(sM->fout, "# index Adet_1 Adet_2\t start end length\n");
    check_written(sM->fout, sM->fout_name);
  }
}

// The map totals go to standard error when there is no report; otherwise KNTM_report_close writes
// them, so the tally must not be deleted before that call. Pointers are cleared as their objects
// are released, so that later code does not find a stale one.
void torvex_terminate(param_t *param) {
  if (param->map_tally && !param->report) KNTMAP_tally_write(stderr, *param->map_tally);
  KNTM_report_close(param);
  if (param->map_out) close_written(param->map_out, param->map_name);
  param->map_out = nullptr;
  delete param->map_tally;
  param->map_tally = nullptr;
  KNTID_free_wspace(param->kntid_ws);
  param->kntid_ws = nullptr;
  if (param->fin) fclose(param->fin);
  param->fin = nullptr;
  if (param->f_prev_search && param->fin_prev_search) fclose(param->fin_prev_search);
  param->fin_prev_search = nullptr;
  for (int i = 0; i < KNTM_NSEARCH; i++) {
    // close_written takes the name as well as the stream, so this has to run while fout_name still
    // describes the open file. Streams of disabled searches were never opened and are skipped.
    if (param->search_type[i] > 0 && param->search[i].fout)
      close_written(param->search[i].fout, param->search[i].fout_name);
    param->search[i].fout = nullptr;
  }
}

// Finds the place in a simplified chain of a bead of the original chain, by a scan over index,
// which holds the original number of each remaining bead. Returns -1 when the bead was removed, so
// the result must be tested before it is used as an index. Each call costs up to len steps.
int get_idx_rect_chain(KNTarc *knt_rect, int idx_orig) {
  for (int i = 0; i < knt_rect->len; i++)
    if (knt_rect->index[i] == idx_orig) return i;
  return -1;
}

namespace {

void print_separator(void) { fprintf(stderr, "--------------\n"); }

/* "BU", "TD", "UNS": the result file prefix without its underscore. */
std::string search_name(const searchManager_t *sM) {
  std::string s = sM->fout_prefix;
  if (!s.empty() && s.back() == '_') s.pop_back();
  return s;
}

/* One table row (start < 0: no arc) and the arc's length in the summary. */
void report_arc(KNTM_report *rep, const char *search, KNTid id, int start, int end, int length) {
  // The table row is written even without an arc, so each search leaves a row for the
  // configuration, but the length is counted only for a real arc; a -1 would spoil the statistics.
  // With events set, the process is a worker and passes the length on as a line.
  if (rep->table) KNTRP_table_row(rep->table, &rep->key, id, search, start, end, length);
  if (start < 0) return;
  if (rep->events)
    KNTRP_summary_arc_line(rep->events, search, id, length);
  else
    KNTRP_summary_arc(rep->summary, search, id, length);
}

/* shift: bead offset of the searched sub-chain in the whole chain (0 for
 * rings). sub_len: beads of knt_ptr that belong to the searched chain, so
 * that -d never prints the closing path of a linear sub-chain. */
void print_results(KNTarc *knt_ptr, searchManager_t *sM, int cnt, param_t *param, int shift,
                   int sub_len) {
  // The row is collected in a string and written at once. Its words are the index, the two
  // determinants, the knot, then start, end and length for each arc. read_prev_search_line takes
  // the fifth and sixth words as the first arc, so a change of this layout must be made there too.
  std::string line = std::to_string(cnt) + " ";
  const std::string search = search_name(sM);
  int arcs = 0;
  char knot_txt[KNTM_KNOT_TXT];
  char field[96];
  for (KNTarc *a = knt_ptr; a != nullptr; a = a->next) {
    // One list holds the arcs of every search, starting with the chain itself. The tag keeps out
    // those of the other searches.
    if (a->arc_type != sM->arc_id) continue;
    int start, end, length;
    result_arc_span(knt_ptr, a, shift, &start, &end, &length);
    const KNTid shown = KNTID_named(a->knot_type, param->name_rule);
    KNTID_print_knot(knot_txt, KNTM_KNOT_TXT, shown);
    snprintf(field, sizeof field, " %d %d %d \t", start, end, length);
    line += "\t";
    line += knot_txt;
    line += field;
    if (param->report) {
      report_arc(param->report, search.c_str(), shown, start, end, length);
      arcs++;
    }
    if (param->print_conf) {
      print_separator();
      // True when the chain was searched as a whole, as rings are; an arc that passes the end of a
      // ring is then printed with its own ends.
      if (shift == 0 && sub_len == knt_ptr->len) {
        KNTIOprint_arc(stderr, knt_ptr, a->start, a->end);
      } else {
        /* Sub-chain numbering, clipped to its beads 0 .. sub_len - 1. */
        int s = a->start < 0 ? 0 : (a->start >= sub_len ? sub_len - 1 : a->start);
        int t = a->end < 0 ? 0 : (a->end > sub_len ? sub_len : a->end);
        // An end at or before the start would run past the sub-chain into the closing path, so the
        // arc is printed up to the sub-chain's last bead. With sub_len 50, an arc from 40 to 10
        // prints beads from 40 with the limit 50.
        if (t <= s) t = sub_len;
        KNTIOprint_arc(stderr, knt_ptr, s, t);
      }
      print_separator();
    }
  }
  line += "\n";
  fputs(line.c_str(), sM->fout);
  check_written(sM->fout, sM->fout_name);
  /* A search that found nothing still gets its row. */
  if (param->report && arcs == 0)
    report_arc(param->report, search.c_str(), KNTID_named(knt_ptr->knot_type, param->name_rule), -1,
               -1, -1);
}

} // namespace

void result_arc_span(const KNTarc *chain, const KNTarc *a, int shift, int *start, int *end,
                     int *length) {
  *start = a->start + shift;
  *end = a->end + shift;
  *length = *end - *start;
  // An arc that passes the end of a ring has its end before its start. On 100 beads, 90 to 10
  // gives -80 + 100 = 20. Equal ends give the full length of the chain, not 0. The shift is added
  // to both ends and so does not affect the length.
  if (*length <= 0) *length += chain->len;
}

void print_search_results_ring(KNTarc *knt_ptr, searchManager_t *sM, int cnt, param_t *param) {
  print_results(knt_ptr, sM, cnt, param, 0, knt_ptr->len);
}

// The searched chain is the part of the whole from arc_start on, so its arcs are shifted by
// arc_start to count beads in the whole chain. A bracket 10 to 59 gives sub_len 50, and a local
// arc 5 to 25 is written as 15 to 35. A bracket that does not fit the chain falls back to the
// chain's full length.
void print_search_results_linear(KNTarc *knt_ptr, searchManager_t *sM, int cnt, param_t *param) {
  int sub_len = param->arc_end - param->arc_start + 1;
  if (sub_len > knt_ptr->len || sub_len <= 0) sub_len = knt_ptr->len;
  print_results(knt_ptr, sM, cnt, param, param->arc_start, sub_len);
}

// id is a copy, so forcing the unknot does not touch the caller's value. The row carries -1 -1 -1,
// which read_prev_search_line takes as no arc. Only the result file is written here; the table row
// of an unknot comes from report_identity.
void print_search_results_unknot(searchManager_t *sM, int cnt, KNTid id) {
  char knot_txt[KNTM_KNOT_TXT];
  id.k_id = 0;
  KNTID_print_knot(knot_txt, KNTM_KNOT_TXT, id);
  fprintf(sM->fout, "%d \t%s %d %d %d \n", cnt, knot_txt, -1, -1, -1);
  check_written(sM->fout, sM->fout_name);
}

// Gives the configuration its entry everywhere at once: a warning, the summary, one table row
// without a search name, and a row in each enabled result file. Those rows have no arc columns,
// and read_prev_search_line accepts such a line as one without an arc, so the file can still be
// used with -P.
void print_not_identifiable(param_t *param, const char *reason) {
  fprintf(stderr, "Warning: configuration %d is not identifiable (%s); reported as ??\n",
          param->counter, reason);
  if (param->report) {
    if (param->report->events)
      KNTRP_summary_conf_line(param->report->events, KNTid_NOT_IDENTIFIABLE);
    else
      KNTRP_summary_conf(param->report->summary, KNTid_NOT_IDENTIFIABLE);
    if (param->report->table)
      KNTRP_table_row(param->report->table, &param->report->key, KNTid_NOT_IDENTIFIABLE, nullptr,
                      -1, -1, -1);
  }
  char knot_txt[KNTM_KNOT_TXT];
  KNTID_print_knot(knot_txt, KNTM_KNOT_TXT, KNTid_NOT_IDENTIFIABLE);
  for (int i = 0; i < KNTM_NSEARCH; i++) {
    if (param->search_type[i] <= 0) continue;
    fprintf(param->search[i].fout, "%d \t%s\n", param->counter, knot_txt);
    check_written(param->search[i].fout, param->search[i].fout_name);
  }
}

void print_not_localised(param_t *param, searchManager_t *sM, KNTid id) {
  fprintf(stderr,
          "Warning: configuration %d: %s stopped at the closure budget of %d (-B); its knot "
          "is reported, not localised\n",
          param->counter, sM->fout_expl, param->closure_budget);
  const KNTid shown = KNTID_named(id, param->name_rule); /* as the searches' rows */
  char knot_txt[KNTM_KNOT_TXT];
  KNTID_print_knot(knot_txt, KNTM_KNOT_TXT, shown);
  fprintf(sM->fout, "%d \t%s %d %d %d \n", param->counter, knot_txt, -1, -1, -1);
  check_written(sM->fout, sM->fout_name);
  // The start of -1 makes report_arc write the table row but leave the arc statistics alone. The
  // configuration's knot type is counted by report_identity, not here.
  if (param->report) report_arc(param->report, search_name(sM).c_str(), shown, -1, -1, -1);
}

// The knot type is counted for every configuration passed in, but a table row is written here just
// for an unknot. A knotted one gets its rows from the searches, one or more for each, and a row
// here would list it twice. Does nothing without a report.
void report_identity(param_t *param, KNTid id) {
  if (!param->report) return;
  const KNTid shown = KNTID_named(id, param->name_rule);
  if (param->report->events)
    KNTRP_summary_conf_line(param->report->events, shown);
  else
    KNTRP_summary_conf(param->report->summary, shown);
  if (id.k_id == 0 && param->report->table)
    KNTRP_table_row(param->report->table, &param->report->key, shown, nullptr, -1, -1, -1);
}

/* ------------------------------------------------------------------ */
/* Search brackets                                                     */

namespace {

/* failed(msg) with where it happened appended in parentheses (before a
 * final newline of msg, which is kept). */
[[noreturn]] void fail_at(const char *msg, const std::string &where) {
  // A final newline is taken off and put back after the addition, so "Out of boundaries.\n"
  // becomes "Out of boundaries. (configuration 3, ...)\n" and not a message broken over two lines.
  std::string text = msg;
  const bool newline = !text.empty() && text.back() == '\n';
  if (newline) text.pop_back();
  text += " (" + where + ")";
  if (newline) text += "\n";
  failed(text.c_str());
}

/* "configuration C of FILE, N beads, bracket S..E". */
std::string bracket_place(const param_t *param, int cnt, int arc_len) {
  std::string where = "configuration " + std::to_string(cnt);
  if (param->filename[0] != '\0') where += std::string(" of ") + param->filename;
  return where + ", " + std::to_string(arc_len) + " beads, bracket " +
         std::to_string(param->arc_start) + ".." + std::to_string(param->arc_end);
}

[[noreturn]] void bracket_failure(const param_t *param, int cnt, int arc_len, const char *msg) {
  fail_at(msg, bracket_place(param, cnt, arc_len));
}

/* "configuration C, file PREV": the previous-search line that is wrong. */
[[noreturn]] void prev_search_failure(const param_t *param, int cnt, char *line) {
  if (line) free(line);
  fail_at("Error reading knot position input file",
          "configuration " + std::to_string(cnt) + ", file " + param->fname_prev_search);
}

/* The first tokens of the next line of the previous-search file (blanks
 * and tabs separate them); the rest of a long line is skipped unread, so a
 * line without an end costs no memory, and a line longer than kLongest
 * (input without line ends, a device) is refused rather than read for ever.
 * False at the end of the file. */
bool prev_search_tokens(FILE *fp, std::vector<std::string> *tok, const param_t *param, int cnt) {
  // Two limits: the first 4096 bytes are kept, which is ample for the seven words that are used,
  // while up to 1048576 bytes are counted before the line is refused.
  const size_t kKeep = 4096, kLongest = 1 << 20;
  std::string line;
  size_t length = 0;
  int c;
  bool any = false;
  while ((c = getc(fp)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (++length > kLongest)
      fail_at("Error reading knot position input file: a line longer than 1048576 bytes",
              "configuration " + std::to_string(cnt) + ", file " + param->fname_prev_search);
    if (line.size() < kKeep) line += static_cast<char>(c);
  }
  // Tells the end of the file from an empty line. An empty line has read its newline, so it
  // returns true with no words, and the caller refuses it. A last line without a newline is still
  // accepted.
  if (!any) return false;
  tok->clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) i++;
    // A carriage return counts as a blank, so files with CR LF line ends give the same words. The
    // test j > i drops the empty word that blanks at the end of the line would add; whole_number
    // relies on words not being empty.
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') j++;
    if (j > i) tok->push_back(line.substr(i, j - i));
    i = j;
  }
  return true;
}

[[noreturn]] void prev_arc_failure(const param_t *param, int cnt, int arc_len, int s, int e) {
  fail_at("Arc of the previous search does not fit the chain",
          "configuration " + std::to_string(cnt) + ", " + std::to_string(arc_len) + " beads, arc " +
              std::to_string(s) + ".." + std::to_string(e) + ", file " + param->fname_prev_search);
}

/* Sign and digits only, saturated to the int range (so a far-off arc end
 * is named as not fitting the chain). */
bool whole_number(const std::string &t, int *value) {
  // t must not be empty, as its first character is read at once. A sign alone leaves no digits and
  // is refused; "-1" passes, while "3.5" and "1e3" fail at the first character that is not a
  // digit.
  size_t i = t[0] == '+' || t[0] == '-' ? 1 : 0;
  if (i == t.size()) return false;
  for (; i < t.size(); i++)
    if (!isdigit((unsigned char)t[i])) return false;
  *value = KNTCLI_leading_int(t.c_str());
  return true;
}

/* Printable text only: a binary file must not pass for a result file. */
bool printable_tokens(const std::vector<std::string> &tok) {
  // Words are already split at blanks, so the accepted range begins just after the space, at 0x21,
  // and ends at 0x7e. Bytes from 0x80 up are refused as well.
  for (const std::string &t : tok)
    for (char ch : t)
      if ((unsigned char)ch < 0x21 || (unsigned char)ch > 0x7e) return false;
  return true;
}

/* One line of the previous-search file, which starts with the index of the
 * configuration it belongs to, as result files do. Its first arc (fifth and
 * sixth tokens, whole numbers; a seventh must follow) widened by arc_len / 20
 * and kept within the chain becomes the bracket (prev_bracket 1); the index
 * alone, the index with a knot and no arc, and an unknot line (-1 -1) leave
 * it alone. */
void read_prev_search_line(param_t *param, int cnt, int arc_len, bool ring) {
  // Reads one line for each call, so the file moves in step with the configurations and must be
  // read for each of them in order. That is why the reader process does this under -j, not the
  // workers.
  std::vector<std::string> tok;
  if (!prev_search_tokens(param->fin_prev_search, &tok, param, cnt))
    prev_search_failure(param, cnt, nullptr);
  param->prev_bracket = 0;
  const size_t n = tok.size();
  int index = 0;
  // The tests run from left to right, and the word count must come first since tok[0] does not
  // exist on an empty line. Requiring the index to equal cnt catches a file that belongs to
  // another run or has lost a line.
  if (n == 0 || !printable_tokens(tok) || !whole_number(tok[0], &index) || index != cnt)
    prev_search_failure(param, cnt, nullptr);
  // One word is a bare index, and four are the index, two determinants and a knot. The bracket of
  // -F and -T, or the default, then stays in force.
  if (n == 1 || n == 4) {
    fprintf(stderr, "CONF %d. no arc in the previous search\n", cnt);
    return;
  }
  int s = 0, e = 0;
  if (n < 7 || !whole_number(tok[4], &s) || !whole_number(tok[5], &e))
    prev_search_failure(param, cnt, nullptr);
  if (s == -1 && e == -1) {
    fprintf(stderr, "CONF %d. no arc in the previous search\n", cnt);
    return;
  }
  /* A ring's arc may end on bead arc_len, which is bead 0 again. */
  const int last = ring ? arc_len : arc_len - 1;
  // For a linear chain the end must follow the start. A ring's arc may pass bead 0, so an end
  // before the start is allowed there. Both ends are still held to the chain, so a file made from
  // chains of another length is likely to be refused here.
  if (s < 0 || s > last || e < 0 || e > last || (!ring && e <= s))
    prev_arc_failure(param, cnt, arc_len, s, e);
  // On 200 beads the margin is 10: an arc 30 to 60 becomes 20 to 70, and 5 to 195 becomes 0 to
  // 199. Both ends stop at the ends of the numbering, for rings too. Below 20 beads the margin is
  // 0.
  const int w = arc_len / 20;
  param->arc_start = s - w < 0 ? 0 : s - w;
  param->arc_end = e + w > arc_len - 1 ? arc_len - 1 : e + w;
  // Needed for short rings: with 15 beads the margin is 0, so an arc starting on bead 15, which is
  // bead 0 again, would leave the start one past the last index. It is set to 14.
  if (ring && param->arc_start >= arc_len) param->arc_start = arc_len - 1;
  param->prev_bracket = 1;
  fprintf(stderr, "CONF %d. search brackets: %d %d\n", cnt, param->arc_start, param->arc_end);
}

/* The bracket of -F/-T (as they stand at the first configuration), for every
 * configuration: -P must not leave one configuration's bracket to the next. */
void restore_option_bracket(param_t *param) {
  // The first call stores the values as the command line left them, before a setter fills in a
  // missing end. Later calls put them back, so an end worked out from one chain's length is not
  // carried to the next chain.
  if (param->arg_arc_start == KNTM_NOT_CAPTURED) {
    param->arg_arc_start = param->arc_start;
    param->arg_arc_end = param->arc_end;
  }
  param->arc_start = param->arg_arc_start;
  param->arc_end = param->arg_arc_end;
  param->prev_bracket = 0;
}

} // namespace

// Meaningful after the configuration's bracket has been set, because prev_bracket changes with
// each line of the -P file.
int bracket_given(const param_t *param) {
  return param->f_arc_start || param->f_arc_end || param->prev_bracket;
}

/* -F and -T are checked against every configuration as given; a bracket
 * from -P replaces them for the configurations whose line has an arc. */
void set_search_brackets_ring(param_t *param, int cnt, int arc_len) {
  restore_option_bracket(param);
  if (param->f_arc_start) {
    if (param->arc_start >= arc_len || param->arc_start < 0)
      bracket_failure(param, cnt, arc_len, "Out of boundaries search starting point.\n");
    if (!param->f_arc_end) param->arc_end = param->arc_start > 1 ? param->arc_start : 0;
  }
  if (param->f_arc_end) {
    if (param->arc_end >= arc_len || param->arc_end < 0)
      bracket_failure(param, cnt, arc_len, "Out of boundaries search ending point.\n");
    if (!param->f_arc_start)
      param->arc_start = param->arc_end + 1 < arc_len ? param->arc_end + 1 : 0;
  }
  if (param->f_prev_search) read_prev_search_line(param, cnt, arc_len, true);
}

// Here the -P line is read first, and an arc from it ends the work. Otherwise a missing start
// becomes 0 and a missing end the last bead. The start needs no upper test of its own: the end is
// below arc_len and the start must be below the end, so a chain of one bead is refused too.
void set_search_brackets_linear(param_t *param, int cnt, int arc_len) {
  restore_option_bracket(param);
  if (param->f_prev_search) read_prev_search_line(param, cnt, arc_len, false);
  if (param->prev_bracket) return; /* checked against the chain when read */
  if (!param->f_arc_start) param->arc_start = 0;
  if (param->f_arc_end) {
    if (param->arc_end >= arc_len)
      bracket_failure(param, cnt, arc_len, "End of specified search region out of boundaries.");
  } else {
    param->arc_end = arc_len - 1;
  }
  if (param->arc_start < 0)
    bracket_failure(param, cnt, arc_len, "start of specified search region out of boundaries.");
  if (param->arc_end <= param->arc_start)
    bracket_failure(param, cnt, arc_len,
                    "Invalid values for polymer portion to search: end <= start!");
}
/* ------------------------------------------------------------------ */
/* Trajectory runs                                                     */

namespace {

// Must be called while the chain still exists, since it reads its length. residues stays null: it
// has to point to an object that outlives the key's use, which the caller supplies.
KNTRP_key key_of(const KNTT_conf &c) {
  KNTRP_key k;
  k.frame = c.frame;
  k.timestep = c.timestep;
  k.has_timestep = c.has_timestep;
  k.molecule = c.molecule;
  k.beads = c.chain->len;
  k.residues = nullptr;
  k.map = nullptr;
  return k;
}

} // namespace

namespace {

/* -j: what the reader and the workers of KNT_workers share. */
struct worker_run {
  param_t *param;
  int ring;
  KNTM_brackets_fnc brackets;
  KNTM_configuration_fnc one;
  KNTT_reader *traj;         /* trajectory mode, else null */
  std::vector<int> searches; /* enabled searches, in output order */
  bool table;                /* output after the searches' files */
  KNTRP_residues residues;   /* of the configuration a worker computes */
};

/* Reader process: the chain, its frame and the brackets in force for it,
 * which depend on the configurations before it (-P) and so are set here. */
bool read_for_workers(void *ctx, long index, std::string *rec) {
  // Runs in the reader process. It returns false when the input has no more chains, which ends the
  // reading. Without a trajectory reader the key keeps its neutral values, but it is still written
  // so that the record has the same layout in both modes.
  worker_run *w = static_cast<worker_run *>(ctx);
  param_t *param = w->param;
  KNTarc *chain;
  KNTRP_key key = {0, 0, 0, 1, 0, nullptr, nullptr};
  KNTRP_residues residues;
  if (w->traj) {
    KNTT_conf c;
    if (!KNTT_next(w->traj, &c)) return false;
    chain = c.chain;
    key = key_of(c);
    residues = KNTSO_residues_of(c);
  } else {
    chain = w->ring ? KNTIOread_ring(param->fin) : KNTIOread_linear(param->fin);
    if (!chain) return false;
  }
  // Set before the bracket step, whose messages and -P line are tied to the configuration's
  // number.
  param->counter = (int)index;
  w->brackets(param, param->counter, chain->len);
  for (long long v :
       {(long long)param->arc_start, (long long)param->arc_end, (long long)key.frame, key.timestep,
        (long long)key.has_timestep, (long long)key.molecule, (long long)key.beads})
    KNTW_put_int(rec, v);
  // The record has no field names: brackets, key, residues and chain are read back by
  // compute_for_workers in exactly this order. A field added on one side must be added at the same
  // place on the other. The chain is freed afterwards, as the record holds its contents.
  KNTSO_put_residues(rec, residues);
  KNTW_put_arc(rec, chain);
  KNTfree_arc(chain);
  return true;
}

void compute_for_workers(void *ctx, long index, const std::string &rec, FILE **outs) {
  // Runs in a worker. It restores what the reader put into the record and points the output
  // streams of param at the worker's own, so the same configuration step works here and in a run
  // without workers.
  worker_run *w = static_cast<worker_run *>(ctx);
  param_t *param = w->param;
  size_t pos = 0;
  param->arc_start = (int)KNTW_get_int(rec, &pos);
  param->arc_end = (int)KNTW_get_int(rec, &pos);
  KNTRP_key key;
  key.frame = (long)KNTW_get_int(rec, &pos);
  key.timestep = KNTW_get_int(rec, &pos);
  key.has_timestep = (int)KNTW_get_int(rec, &pos);
  key.molecule = (long)KNTW_get_int(rec, &pos);
  key.beads = (int)KNTW_get_int(rec, &pos);
  // Kept in w and not in a local of the key's making, because the key holds a pointer to it while
  // the configuration is computed. No labels means no structure input, and the pointer is then
  // null.
  w->residues = KNTSO_get_residues(rec, &pos);
  key.residues = w->residues.labels.empty() ? nullptr : &w->residues;
  key.map = nullptr;
  KNTarc *chain = KNTW_get_arc(rec, &pos);
  param->counter = (int)index;
  // outs follows the order in which run_on_workers lists its sinks: the lines stream if there is
  // one, the enabled searches, the table if there is one, and the summary entries last. A stream
  // added there must be taken up here at the same place, or rows land in the wrong file.
  size_t k = 0;
  if (param->lines) param->lines = outs[k++];
  for (int i : w->searches) param->search[i].fout = outs[k++];
  if (param->report) {
    param->report->key = key;
    param->report->table = w->table ? outs[k++] : nullptr;
    param->report->events = outs[k];
  }
  w->one(param, chain);
}

/* The summary entries of a configuration, in this process. */
void consume_for_workers(void *ctx, int, const std::string &text) {
  // A worker's own summary would be lost with its process, so it writes entries as text, and they
  // are counted here into the one summary that KNTM_report_close writes.
  worker_run *w = static_cast<worker_run *>(ctx);
  KNTRP_summary_replay(w->param->report->summary, text.c_str());
}

void run_on_workers(param_t *param, int ring, KNTM_brackets_fnc brackets,
                    KNTM_configuration_fnc one) {
  // Collects the real output streams with their names for messages and starts the run. w lives on
  // this stack frame, which is enough since KNTW_run returns when the run is over. Trajectory mode
  // needs param->report to be open already.
  worker_run w{param, ring, brackets, one, nullptr, {}, false, {}};
  std::vector<FILE *> sinks;
  std::vector<const char *> names;
  if (param->lines) {
    sinks.push_back(param->lines);
    names.push_back("the standard output");
  }
  for (int i = 0; i < KNTM_NSEARCH; i++) {
    if (param->search_type[i] <= 0) continue;
    w.searches.push_back(i);
    sinks.push_back(param->search[i].fout);
    names.push_back(param->search[i].fout_name);
  }
  if (param->traj_mode) {
    w.traj = KNTT_alloc(param->inputs, param->ninputs, (KNTT_format)param->in_format, ring,
                        param->chain_len);
    KNTT_set_structure_options(w.traj, param->structure);
    // Remembered as a flag, because compute_for_workers overwrites report->table with its own
    // stream and so cannot ask the report whether a table was wanted.
    w.table = param->report->table != nullptr;
    if (w.table) {
      sinks.push_back(param->report->table);
      names.push_back(param->table_name);
    }
    // The summary entries have no file of their own. Their text goes to consume_for_workers, and
    // the null entries keep sinks and names equally long.
    sinks.push_back(nullptr); /* summary entries */
    names.push_back(nullptr);
  }
  const char *name = param->workers_name ? param->workers_name : program_invocation_short_name;
  KNTW_task task{&w,
                 read_for_workers,
                 compute_for_workers,
                 (int)sinks.size(),
                 sinks.data(),
                 consume_for_workers,
                 name,
                 names.data()};
  KNTW_run(&task, param->workers);
  if (w.traj) KNTT_free(w.traj);
}

} // namespace

// For a driver that has no search bracket to set for its configurations. arc_start and arc_end
// keep their values.
void KNTM_no_brackets(param_t *, int, int) {}

void run_all_configurations(param_t *param, int ring, KNTM_brackets_fnc brackets,
                            KNTM_configuration_fnc one) {
  /* With --map the workers split each configuration's map instead. */
  if (param->workers >= 0 && !param->map) {
    run_on_workers(param, ring, brackets, one);
    return;
  }
  if (!param->traj_mode) {
    KNTarc *knt_ptr;
    // The chain's length is used before the chain is handed to one. This loop does not free the
    // chain afterwards, so the step passed as one has to take care of it. The counter moves on
    // after the step, so messages from it carry the configuration's own index, counted from 0.
    while ((knt_ptr = ring ? KNTIOread_ring(param->fin) : KNTIOread_linear(param->fin))) {
      brackets(param, param->counter, knt_ptr->len);
      one(param, knt_ptr);
      param->counter++;
    }
    return;
  }
  KNTT_reader *r = KNTT_alloc(param->inputs, param->ninputs, (KNTT_format)param->in_format, ring,
                              param->chain_len);
  KNTT_set_structure_options(r, param->structure);
  // The progress line is for a person at a terminal: when standard error goes to a file or pipe,
  // or with -q, it is switched off, and the calls below are made all the same.
  KNTRP_progress *progress = KNTRP_progress_alloc(!param->quiet && isatty(fileno(stderr)), stderr);
  KNTT_conf c;
  while (KNTT_next(r, &c)) {
    // The line is removed before the configuration is worked on, so that warnings written to the
    // same stream do not run into it. It is drawn again once the configuration is done.
    KNTRP_progress_clear(progress);
    param->report->key = key_of(c);
    // The key keeps a pointer to this local, which lives until the end of the loop body and so
    // through the step below. The next pass replaces the whole key and its pointer first. The key
    // must be set before the step, since the table rows written there copy from it.
    const KNTRP_residues residues = KNTSO_residues_of(c);
    if (!residues.labels.empty()) param->report->key.residues = &residues;
    brackets(param, param->counter, c.chain->len);
    one(param, c.chain);
    param->counter++;
    KNTRP_progress_update(progress, param->counter, KNTT_bytes_done(r), KNTT_bytes_total(r));
  }
  KNTRP_progress_free(progress);
  KNTT_free(r);
}
