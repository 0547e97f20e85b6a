/* KNT_manager: settings, search managers, result files and brackets. */
#include "KNT_manager.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <libgen.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "build_date.h"
#include "KNT_cli.h"
#include "KNT_closures.h"
#include "KNT_identify.h"
#include "KNT_io.h"
#include "KNT_lib.h"
#include "KNT_refine.h"
#include "messages.h"
#include "my_memory.h"
#include "prng.h"

// Turns command-line options into a param_t, opens one result file for each enabled search scheme,
// and runs those searches and prints the arcs they find. torvex_initialize has to come first,
// since it fills the defaults, options, result files and identification memory that the later
// steps read. For each configuration a bracket setter turns the options into a bead range, then
// run_enabled_searches calls the locators. These report by pushing records onto the chain's linked
// list, tagged with an arc type, and the printer picks out its scheme's records by that tag.
// torvex_terminate closes the files and frees the memory.
#define KNTM_VERSION "1.5"
#define KNTM_KNOT_TXT 128

// Negative bracket ends make the locators scan the whole chain, because they accept a bracket when
// both ends are >= 0. 'S' must equal the arc_type that KNTL_BUloc_rect1 puts on its arcs, or
// print_results would find none of them.
const searchManager_t BUsearch_DEFAULT = {-2,
                                          -2,
                                          0,
                                          KNTCqhull_hybrid_close_subchain,
                                          KNTL_BUloc_rect1,
                                          'S',
                                          "BU_",
                                          "Bottom-up search",
                                          "",
                                          nullptr};
// 'C' is the tag KNTL_TDloc_rect1 writes, so the two must change together.
const searchManager_t TDsearch_DEFAULT = {
    -2, -2,     0, KNTCqhull_hybrid_close_subchain, KNTL_TDloc_rect1, 'C', "TD_", "Top-down search",
    "", nullptr};
// 'U' matches the tag from KNTL_UNSloc_rect1 and has a second role: run_enabled_searches compares
// arc_id with it to decide what it tells the refinement about the complement.
const searchManager_t UNSsearch_DEFAULT = {-2,
                                           -2,
                                           0,
                                           KNTCqhull_hybrid_close_subchain,
                                           KNTL_UNSloc_rect1,
                                           'U',
                                           "UNS_",
                                           "Bottom-up search - no check on complementary arc",
                                           "",
                                           nullptr};

/* ------------------------------------------------------------------ */
/* Settings and command line                                           */

namespace {

/* The search schemes, in the order of param_t's search arrays: a new scheme
 * is one row here (its manager, option letter, help and output lines). */
struct scheme_row {
  // Template that set_default_behaviour copies into param; a run changes the copy, not this
  // object.
  const searchManager_t *manager;
  // Must differ from the other option letters: apply_option looks for a scheme first, so a row
  // using 's' would hide the stride option.
  char letter;
  // Counts when no scheme letter is given; one named scheme is enough to replace the whole default
  // set.
  int on_by_default;
  const char *option_help;
  const char *output_help;
};

// The row number is also the index into param->search and param->search_type, so the row order
// sets the order in which the schemes run on a configuration.
const scheme_row kSchemes[] = {
    {&BUsearch_DEFAULT, 'b', 1, "Perform bottom-up search. ( DEFAULT )",
     "shortest knotted portion. Bottom-up search"},
    {&TDsearch_DEFAULT, 't', 0, "Perform top-down search.",
     "shortest continuously knotted portion. Top-down search"},
    {&UNSsearch_DEFAULT, 'u', 0, "Perform bottom-up search without checking the complementary arc.",
     "bottom-up search, without unknottedness check on the complementary arc"},
};
// Loops up to KNTM_NSEARCH index this table directly, so a missing row would be read past its end.
static_assert(sizeof kSchemes / sizeof kSchemes[0] == KNTM_NSEARCH, "one row per search");

// Gives the scheme's index, or -1 for a letter that belongs to another option; apply_option relies
// on the -1 to reach its switch.
int scheme_of_letter(int letter) {
  for (int i = 0; i < KNTM_NSEARCH; i++)
    if (kSchemes[i].letter == letter) return i;
  return -1;
}

/* The locators' options: the scheme letters, then the others. */
std::vector<KNTCLI_option> locator_options(void) {
  // Help and parser both use this list, so an entry added here is printed and accepted at once. It
  // still needs a case in apply_option, whose default branch drops unhandled codes without a
  // message.
  std::vector<KNTCLI_option> opts;
  opts.push_back({'h', nullptr, KNTCLI_FLAG, nullptr, "print this help and exit."});
  for (const scheme_row &row : kSchemes)
    opts.push_back({row.letter, nullptr, KNTCLI_FLAG, nullptr, row.option_help});
  const KNTCLI_option rest[] = {
      {'s', nullptr, KNTCLI_INT, "max_stride",
       "maximum stride for rectification. Default is 2% of the chain length (length / 50). "
       "Negative values set the stride to unlimited."},
      {'m', nullptr, KNTCLI_INT, "mem_size",
       "USE WITH CAUTION! Expected length of the chain after simplification; sizes the "
       "identification memory. Default 1000."},
      {'r', nullptr, KNTCLI_INT, "seed",
       "set the pseudo random number generator's seed. Default: use time()+getpid()."},
      {'F', nullptr, KNTCLI_INT, "start",
       "first bead of the search bracket (beads counted from 0). Rings: with -F alone the "
       "bracket runs once round the ring from start."},
      {'T', nullptr, KNTCLI_INT, "end",
       "last bead of the search bracket. Linear chains: default the last bead; rings: with -T "
       "alone the bracket runs once round the ring, ending at end."},
      {'P', nullptr, KNTCLI_TEXT, "file",
       "previous result file: each configuration's bracket becomes the first arc of its line, "
       "widened by a twentieth of the chain length on each side (rings: with -F or -T)."},
      {'d', nullptr, KNTCLI_FLAG, nullptr,
       "also print the beads of every reported arc on the standard error stream."},
      {'c', nullptr, KNTCLI_TEXT, "letter",
       "closure letter written in the settings line (default H); every search closes its arcs "
       "with the convex-hull closure whatever the letter."},
      {'e', nullptr, KNTCLI_FLAG, nullptr,
       "refine every reported arc to bead resolution on the unrectified chain: its ends move "
       "one bead at a time while it keeps the knot (and, for -b and -t, its complement stays "
       "unknotted), so the knotted length no longer depends on the seed."},
  };
  for (const KNTCLI_option &o : rest) opts.push_back(o);
  return opts;
}

// Ends the process with status 1. Being noreturn, it lets callers use the file handle straight
// after their check.
[[noreturn]] void open_failure(const char *name) {
  printf("Could not open file %s .\n", name);
  fflush(stdout);
  exit(1);
}

/* Skips every leading line that begins with '#': the header of a result
 * file of this suite, of any length, or none. */
void skip_comment_lines(FILE *fp) {
  // Kept as int so that EOF stays distinct from every byte value.
  int c;
  while ((c = fgetc(fp)) == '#') readeol(fp);
  // The character that ended the loop belongs to the first result line, so it goes back on the
  // stream; otherwise that line's first token would lose a digit.
  if (c != EOF) ungetc(c, fp);
}

// May run more than once if -P is repeated: the earlier stream is closed first and the last file
// wins.
void open_prev_search(param_t *param, const char *name) {
  if (param->fin_prev_search) fclose(param->fin_prev_search);
  param->fin_prev_search = nullptr;
  // Using >= leaves room for the terminating zero that strcpy writes.
  if (strlen(name) >= KNTM_FNAME_LEN) failed("Can not open file passed with option -P.");
  strcpy(param->fname_prev_search, name);
  // From here on, the bracket setters take one line of this file for each configuration.
  param->f_prev_search = 1;
  param->fin_prev_search = fopen(name, "r");
  if (!param->fin_prev_search) failed("Can not open file passed with option -P.");
  // Leaves the stream at the first result line, where read_prev_search_line expects to start.
  skip_comment_lines(param->fin_prev_search);
}

/* What the parser has seen so far. */
struct parse_state {
  param_t *param;
  // Collected apart from param->search_type so that the defaults survive until parsing ends: -t
  // alone then gives top-down without bottom-up, and no letter at all keeps the default set.
  int selected[KNTM_NSEARCH]; /* schemes named on the command line */
  int any_selected;
};

// Callback for KNTCLI_parse, with ctx pointing to the parse_state. Text options read their
// argument from text, integer options from num. Scheme letters are noted and return early, so they
// never reach the switch.
void apply_option(void *ctx, int code, const char *text, int num) {
  parse_state *state = static_cast<parse_state *>(ctx);
  param_t *param = state->param;
  const int scheme = scheme_of_letter(code);
  if (scheme >= 0) {
    state->selected[scheme] = 1;
    state->any_selected = 1;
    return;
  }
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
    case 's': {
      param->max_stride = num;
      param->f_max_stride = 1;
      // The smallest stride is the largest one halved once per sweep, with a floor of 2. With the
      // default 4 sweeps, 400 gives 400 / 16 = 25 and 64 gives 4, while 48 gives 3 and so becomes
      // 2. A negative (unlimited) stride also gets 2. _simp_sweeps must already be set.
      int ms = param->max_stride / myipow(2, param->_simp_sweeps);
      if (param->max_stride < 0 || ms <= 3) ms = 2;
      param->_min_stride = ms;
      break;
    }
    case 'm':
      param->memlen = num;
      fprintf(stderr, "Warning: Memory will be allocated to store %d beads.\n", param->memlen);
      fprintf(stderr, "Segmentation faults may result if the memory is not sufficient\n");
      break;
    case 'r':
      param->seed = num;
      break;
    case 'F':
      // The sign is checked after parsing; the upper limit has to wait for the length of each
      // configuration, in the bracket setters.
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

// Takes the stream as an argument because it is also handed to the option parser as its help
// callback.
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
  // The scheme lists here and below come from kSchemes, so a new row shows up in the help without
  // an edit to this text.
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
  fprintf(e, "Options come before the input file, which is always the last argument.\n");
  fprintf(e, "input file must be in the format:\n\tN\n\tx y z\n\tx y z\n\t...\n");
  fprintf(e, "where N is the number of coordinate lines of the configuration.\n");
  fprintf(e, "Rings (Torvex_ring): the last line x_(N-1) y_(N-1) z_(N-1) repeats the first;\n");
  fprintf(e, "linear chains (Torvex_linear): the first and last points differ.\n");
  fprintf(e, "Several configurations can be given one after the other in the same input file\n");
  fprintf(e, "\n");
  fprintf(e, "OUTPUT (next to the input file)\n");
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
  const std::vector<KNTCLI_option> opts = locator_options();
  KNTCLI_print_options(e, opts.data(), (int)opts.size());
  fprintf(e, " \n");
}

} // namespace

// For callers without argv: program_invocation_short_name is a glibc global that holds the
// program's name.
void print_help(void) { locator_help(stderr, program_invocation_short_name); }

// Has to run before read_command_line, which overwrites some of these values. It leaves param->fin
// and param->filename alone, since read_command_line fills them.
void set_default_behaviour(param_t *param) {
  param->_min_stride = 2;
  param->_simp_sweeps = 4;
  // Must be null before options are parsed, because open_prev_search closes any stream it finds
  // here.
  param->fin_prev_search = nullptr;
  param->memlen = 1000;
  param->seed = KNTCLI_default_seed();
  param->max_stride = 0;
  // Placeholders outside the bead range; f_arc_start and f_arc_end, not these values, tell whether
  // -F and -T were given.
  param->arc_start = -2;
  param->arc_end = -2;
  param->print_conf = 0;
  param->closure_type = 'H';
  for (int i = 0; i < KNTM_NSEARCH; i++) {
    param->search_type[i] = kSchemes[i].on_by_default;
    // Copied by value, so each run gets its own brackets and file handle while the defaults stay
    // constant.
    param->search[i] = *kSchemes[i].manager;
  }
  param->counter = 0;
  param->kntid_ws = nullptr;
  param->f_arc_start = 0;
  param->f_arc_end = 0;
  param->f_prev_search = 0;
  param->f_max_stride = 0;
  param->refine = 0;
}

// Handles help first, then the argument count, the input file and the options. It exits with
// status 1 when there are no arguments.
void read_command_line(param_t *param, int argc, char **argv) {
  const std::vector<KNTCLI_option> opts = locator_options();
  const KNTCLI_program prog = {KNTCLI_program_name(argc > 0 ? argv[0] : nullptr),
                               opts.data(),
                               (int)opts.size(),
                               true,
                               false,
                               locator_help};
  // Comes before the input file is opened: with "-h" as the sole argument, that same word would
  // otherwise be taken as the file name.
  KNTCLI_help_if_asked(&prog, argc, argv);
  if (argc < 2) {
    locator_help(stderr, prog.name);
    exit(1);
  }
  /* The input file is opened before the options are looked at. */
  const char *name = argv[argc - 1];
  param->fin = KNTCLI_open_input(name);
  strcpy(param->filename, name); /* fits: KNTCLI_open_input refuses longer names */

  // Starts with no scheme selected, so any_selected stays 0 unless a scheme letter is parsed.
  parse_state state = {param, {0}, 0};
  KNTCLI_parse(&prog, argc, argv, apply_option, &state);
  // The flag is tested along with the value, because an unset start is itself negative (-2).
  if (param->f_arc_start && param->arc_start < 0)
    failed("Search starting point (-F) can not be negative.");
  if (param->f_arc_end && param->arc_end < 0)
    failed("Search ending point (-T) can not be negative.");
  /* Named schemes replace the default set. */
  if (state.any_selected)
    for (int i = 0; i < KNTM_NSEARCH; i++) param->search_type[i] = state.selected[i];
}

// The caller's buffer must hold KNTM_SETTINGS_LEN characters. The line starts with '#' and, unless
// cut short, ends in a newline, so skip_comment_lines can pass over it when a result file is read
// back with -P.
void settings2string(char *string, param_t *param) {
  time_t now = time(nullptr);
  struct tm lt;
  localtime_r(&now, &lt);
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections. Fields are not
  // zero-padded: five past nine prints as 9:5.
  int n = snprintf(string, KNTM_SETTINGS_LEN, "#%d-%d-%d %d:%d:%d -- ", lt.tm_year + 1900,
                   lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec);
  // snprintf returns the length it wanted to write, so a value at or above the limit means the
  // text was cut. Going on would make room wrap round to a huge size_t.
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
  // The note overwrites the final newline and brings its own, keeping the settings on one line. A
  // line that was cut short has no newline and is left as it is.
  if (param->refine && used > 0 && string[used - 1] == '\n')
    snprintf(string + used - 1, KNTM_SETTINGS_LEN - (used - 1), " \trefine: beads\n");
}

void settings2stderr(char *string, param_t *param) {
  // fputs rather than fprintf, because the text can contain a literal percent sign, as in "auto
  // (2%)".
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

void torvex_initialize(param_t *param, int argc, char **argv) {
  char settings[KNTM_SETTINGS_LEN];
  // The order matters: defaults, then options, then the settings text built from them, then the
  // result files that carry this text in their header.
  set_default_behaviour(param);
  read_command_line(param, argc, argv);
  settings2string(settings, param);
  settings2stderr(settings, param);
  searchManagers_init(param, settings);
  // Takes the seed by address. The header was written beforehand, so it shows the seed as chosen
  // by the user or by default.
  initran_(&param->seed);
  KNTID_ws_var sizes;
  /* 2 x memlen, saturated: a huge -m then fails in the allocation instead
   * of overflowing here. */
  const long long alex_dim = 2LL * param->memlen;
  // The default memlen of 1000 gives 2000. A -m of 2000000000 would give 4000000000, which is cut
  // to INT_MAX; large negative values stop at INT_MIN in the same way.
  sizes.alex_dim = alex_dim > INT_MAX ? INT_MAX : (alex_dim < INT_MIN ? INT_MIN : (int)alex_dim);
  sizes.buffer_dim = 1000;
  param->kntid_ws = KNTID_wspace_init(sizes);
}

namespace {

/* "<dirname>/<prefix>_<basename>" of the input name; dirname and basename
 * may modify their argument, so each gets its own copy. */
std::string result_file_name(const char *filename, const char *prefix) {
  char dcopy[KNTM_FNAME_LEN];
  char bcopy[KNTM_FNAME_LEN];
  snprintf(dcopy, sizeof dcopy, "%s", filename);
  snprintf(bcopy, sizeof bcopy, "%s", filename);
  // The result may point into dcopy, so it is copied into the string at once. For "data/ring.dat"
  // and prefix "BU_" the final name is "data/BU__ring.dat"; a name without a slash gets "." as its
  // directory.
  std::string name = dirname(dcopy);
  name += "/";
  name += prefix;
  name += "_";
  name += basename(bcopy);
  return name;
}

} // namespace

// Opens files for enabled schemes and leaves the others untouched. Mode "w" empties a result file
// left by an earlier run on the same input.
void searchManagers_init(param_t *param, char *settingsString) {
  for (int i = 0; i < KNTM_NSEARCH; i++) {
    if (param->search_type[i] <= 0) continue;
    searchManager_t *sM = &param->search[i];
    // These are bead numbers from the command line; run_enabled_searches replaces both ends for
    // each configuration.
    sM->st_p = param->arc_start;
    sM->end_p = param->arc_end;
    sM->S = param->max_stride;
    std::string name = result_file_name(param->filename, sM->fout_prefix);
    if (name.size() >= KNTM_FNAME_LEN) open_failure(name.c_str());
    sM->fout = fopen(name.c_str(), "w");
    if (!sM->fout) open_failure(name.c_str());
    fprintf(sM->fout, "#%s\n", sM->fout_expl);
    fputs(settingsString, sM->fout);
    // As with the two header lines above it, the leading '#' lets a later -P run skip this line.
    fprintf(sM->fout, "# index Adet_1 Adet_2\t start end length\n");
    fflush(sM->fout);
  }
}

// Pointers are cleared after closing, so the same stream is not closed twice.
void torvex_terminate(param_t *param) {
  KNTID_free_wspace(param->kntid_ws);
  param->kntid_ws = nullptr;
  if (param->fin) fclose(param->fin);
  param->fin = nullptr;
  if (param->f_prev_search && param->fin_prev_search) fclose(param->fin_prev_search);
  param->fin_prev_search = nullptr;
  for (int i = 0; i < KNTM_NSEARCH; i++) {
    // Same test as in searchManagers_init, so search_type must not change between the two calls or
    // an open file would be missed.
    if (param->search_type[i] > 0 && param->search[i].fout) fclose(param->search[i].fout);
    param->search[i].fout = nullptr;
  }
}

// Converts a bead number of the unrectified chain into its position in knt_rect by a linear scan.
// It returns -1 when rectification has dropped that bead. Check for this before using the result
// as a bracket end: the locators read a negative end as "no bracket" and would search the whole
// chain.
int get_idx_rect_chain(KNTarc *knt_rect, int idx_orig) {
  for (int i = 0; i < knt_rect->len; i++)
    if (knt_rect->index[i] == idx_orig) return i;
  return -1;
}

namespace {

void print_separator(void) { fprintf(stderr, "--------------\n"); }

/* shift: bead offset of the searched sub-chain in the whole chain (0 for
 * rings). sub_len: beads of knt_ptr that belong to the searched chain, so
 * that -d never prints the closing path of a linear sub-chain. */
void print_results(KNTarc *knt_ptr, searchManager_t *sM, int cnt, param_t *param, int shift,
                   int sub_len) {
  // The line is built in memory and written in one go. A configuration with no matching arc still
  // gets its line, holding just the index.
  std::string line = std::to_string(cnt) + " ";
  char knot_txt[KNTM_KNOT_TXT];
  char field[96];
  for (KNTarc *a = knt_ptr; a != nullptr; a = a->next) {
    // Arcs from all schemes share this list, so those left by another scheme are skipped.
    if (a->arc_type != sM->arc_id) continue;
    int start = a->start + shift;
    int end = a->end + shift;
    int length = end - start;
    // An arc that passes the ring's closing point has end < start: on 100 beads, 90 to 10 gives
    // -80 + 100 = 20. Equal ends count as the full length. The shift is in both ends and cancels
    // out.
    if (length <= 0) length += knt_ptr->len;
    KNTID_print_knot(knot_txt, KNTM_KNOT_TXT, a->knot_type);
    snprintf(field, sizeof field, " %d %d %d \t", start, end, length);
    line += "\t";
    line += knot_txt;
    line += field;
    if (param->print_conf) {
      print_separator();
      // True for rings, and for a linear search that covers the whole chain from bead 0; arc ends
      // can then be used unclipped.
      if (shift == 0 && sub_len == knt_ptr->len) {
        KNTIOprint_arc(stderr, knt_ptr, a->start, a->end);
      } else {
        /* Sub-chain numbering, clipped to its beads 0 .. sub_len - 1. */
        int s = a->start < 0 ? 0 : (a->start >= sub_len ? sub_len - 1 : a->start);
        // With sub_len 50, an arc from 40 to 70 is printed from 40 to 50. An arc from 40 to 10,
        // which runs through the closing path, has t <= s and also becomes 40 to 50.
        int t = a->end < 0 ? 0 : (a->end > sub_len ? sub_len : a->end);
        if (t <= s) t = sub_len;
        KNTIOprint_arc(stderr, knt_ptr, s, t);
      }
      print_separator();
    }
  }
  line += "\n";
  fputs(line.c_str(), sM->fout);
  fflush(sM->fout);
}

} // namespace

void print_search_results_ring(KNTarc *knt_ptr, searchManager_t *sM, int cnt, param_t *param) {
  // No shift and the full length, so -d prints arcs that cross the ring's start unclipped.
  print_results(knt_ptr, sM, cnt, param, 0, knt_ptr->len);
}

void print_search_results_linear(KNTarc *knt_ptr, searchManager_t *sM, int cnt, param_t *param) {
  // Both ends belong to the bracket: 10 to 59 is 50 beads. If the count does not fit the chain,
  // the whole chain is used. arc_start then serves as the shift that turns sub-chain numbers back
  // into whole-chain numbers.
  int sub_len = param->arc_end - param->arc_start + 1;
  if (sub_len > knt_ptr->len || sub_len <= 0) sub_len = knt_ptr->len;
  print_results(knt_ptr, sM, cnt, param, param->arc_start, sub_len);
}

void print_search_results_unknot(searchManager_t *sM, int cnt, KNTid id) {
  char knot_txt[KNTM_KNOT_TXT];
  // id is a copy, so the caller's knot type is unchanged; the determinants are printed as passed
  // in.
  id.k_id = 0;
  KNTID_print_knot(knot_txt, KNTM_KNOT_TXT, id);
  // Three -1 values stand where start, end and length would be, which keeps the column order of
  // knotted lines.
  fprintf(sM->fout, "%d \t%s %d %d %d \n", cnt, knot_txt, -1, -1, -1);
  fflush(sM->fout);
}

// Runs the enabled schemes in table order on one configuration. st_p and end_p are positions in
// knt_rect, not bead numbers, because the locators use them to index knt_rect->index. A k_id of 0
// skips the search.
void run_enabled_searches(param_t *param, KNTarc *chain, KNTarc *knt_rect, KNTid id, int st_p,
                          int end_p, KNTM_result_printer print) {
  for (int i = 0; i < KNTM_NSEARCH; i++) {
    if (param->search_type[i] <= 0) continue;
    searchManager_t *sM = &param->search[i];
    sM->st_p = st_p;
    sM->end_p = end_p;
    if (id.k_id != 0) {
      // Pushes its arcs onto chain. Refinement has to follow this call and precede printing, since
      // it works on the arcs just tagged with arc_id.
      sM->LocFnc_ptr(chain, knt_rect, sM->st_p, sM->end_p, sM->ClsFnc_ptr, param->kntid_ws);
      if (param->refine)
        KNTRF_refine_arcs(chain, knt_rect, sM->arc_id, sM->arc_id != 'U', sM->st_p, sM->end_p,
                          sM->ClsFnc_ptr, param->kntid_ws);
      print(chain, sM, param->counter, param);
    } else {
      // Unknotted configurations get a line too, so line n still belongs to configuration n when
      // the file is read back with -P, one line per configuration.
      print_search_results_unknot(sM, param->counter, id);
    }
  }
}

/* ------------------------------------------------------------------ */
/* Search brackets                                                     */

namespace {

/* One line of the previous-search file: fifth and sixth tokens are the
 * previous arc's ends, a seventh must follow. Widened by arc_len / 20. */
void read_prev_search_line(param_t *param, int cnt, int arc_len) {
  // getline allocates the buffer and may do so even when it fails, so it is freed on each way out.
  char *line = nullptr;
  size_t cap = 0;
  if (getline(&line, &cap, param->fin_prev_search) < 0) {
    free(line);
    failed("Error reading knot position input file");
  }
  char *save = nullptr;
  char *tok = strtok_r(line, " \t", &save);
  int vals[2] = {0, 0};
  for (int k = 0; k < 7; k++) {
    if (tok == nullptr) {
      free(line);
      failed("Error reading knot position input file");
    }
    // Tokens are index, two determinants, knot name, start, end, length, so k = 4 and 5 are the
    // ends of the line's first arc. Later arcs are ignored. Tokens point into line, so the numbers
    // are taken before it is freed.
    if (k == 4 || k == 5) vals[k - 4] = KNTCLI_leading_int(tok);
    // Pass k = 6 just confirms that a seventh token exists, so there is nothing further to fetch.
    if (k < 6) tok = strtok_r(nullptr, " \t", &save);
  }
  free(line);
  /* Widened in a wider type: saturated tokens must not overflow. */
  const long long w = arc_len / 20;
  // For 200 beads w is 10: an arc from 5 to 40 becomes -5 to 50, then 0 to 50. The start is
  // clipped at 0 even on rings, without wrapping. The end is not compared with the chain length
  // here; the callers do that.
  long long start = (long long)vals[0] - w;
  long long end = (long long)vals[1] + w;
  if (start < 0) start = 0;
  param->arc_start = (int)start;
  param->arc_end = end > INT_MAX ? INT_MAX : (int)end;
  fprintf(stderr, "CONF %d. search brackets: %d %d\n", cnt, param->arc_start, param->arc_end);
}

} // namespace

// Called once per configuration, because lengths can differ within one input file and the ends
// must be checked against each.
void set_search_brackets_ring(param_t *param, int cnt, int arc_len) {
  if (param->f_arc_start) {
    if (param->arc_start >= arc_len || param->arc_start < 0)
      failed("Out of boundaries search starting point.\n");
    if (!param->f_arc_end) param->arc_end = param->arc_start > 1 ? param->arc_start : 0;
  }
  if (param->f_arc_end) {
    if (param->arc_end >= arc_len || param->arc_end < 0)
      failed("Out of boundaries search ending point.\n");
    // The start is the bead after the end, wrapping at the ring's last bead: on 100 beads, -T 40
    // starts at 41 and -T 99 starts at 0.
    if (!param->f_arc_start)
      param->arc_start = param->arc_end + 1 < arc_len ? param->arc_end + 1 : 0;
  }
  if (param->f_prev_search) read_prev_search_line(param, cnt, arc_len);
  /* Without -F and -T the program searches the whole ring and never uses
   * these values, which may be left from a longer previous ring. */
  if (!param->f_arc_start && !param->f_arc_end) return;
  // Checked after the -P line, whose values replace those from -F and -T. On 100 beads a previous
  // end of 95 widens to 100, which is accepted and becomes 99.
  if (param->arc_end > arc_len) failed("End of specified search region out of boundaries.");
  /* Widening can reach one past the last bead: that bead is the last one. */
  if (param->arc_end == arc_len) param->arc_end = arc_len - 1;
}

void set_search_brackets_linear(param_t *param, int cnt, int arc_len) {
  // Read first, even if its values go unused, to keep the file in step with the configurations.
  // Without -F the start is then reset to 0, and without -T the end becomes the last bead, so -P
  // affects just the ends whose option was given.
  if (param->f_prev_search) read_prev_search_line(param, cnt, arc_len);
  if (!param->f_arc_start) param->arc_start = 0;
  if (param->f_arc_end) {
    // Stricter than for rings: an end equal to arc_len is refused, not moved back to the last
    // bead.
    if (param->arc_end >= arc_len) failed("End of specified search region out of boundaries.");
  } else {
    // Set afresh for each configuration, so a value left from a chain of another length is not
    // reused.
    param->arc_end = arc_len - 1;
  }
  if (param->arc_start < 0) failed("start of specified search region out of boundaries.");
  // The end is below arc_len by now, so this test also catches a start beyond the chain. A chain
  // of one bead fails here as well, with both ends at 0.
  if (param->arc_end <= param->arc_start)
    failed("Invalid values for polymer portion to search: end <= start!");
}
