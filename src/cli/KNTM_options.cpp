/* KNTM_options: the locators' option tables, their help text, the defaults and the command-line parser. */
#include "KNTM_options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KNTM_brackets.h"
#include "KNTM_names.h"
#include "KNT_closures.h"
#include "KNT_identify.h"
#include "KNT_lib.h"
#include "KNT_randclose.h"
#include "KNT_traj.h"
#include "KNT_workers.h"
#include "build_date.h"
#include "messages.h"
#include "my_memory.h"

// Printed on the first line of the help text by locator_help, next to the date on which this
// source file was compiled.
#define KNTM_VERSION "1.5"
/* -m reserves rows for 8 x memlen segments up front (O(memlen) memory; the
 * workspace grows on demand past it); kept within ALX_MAX_DIM. */
#define KNTM_MAX_MEMLEN (ALX_MAX_DIM / 8)

// The values are positional, so they must keep the order of the members of searchManager_t. A run
// never changes this object: set_default_behaviour copies it into param->search.
// KNTM_result_file_name adds its own underscore after the prefix, so "BU_" and the input
// runs/chain.dat give runs/BU__chain.dat.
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
// Differs from the bottom-up entry in its locating function, the letter 'C', the file prefix and
// the description; the closure function is the same. The letter held here is not the option
// letter, which is 't' in kSchemes.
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
// Uses the same closure function as the other two entries, with its own locating function. The
// prefix has to differ from theirs, because one run may select several schemes and each writes a
// result file whose name differs only by its prefix.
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
  // Points at one of the constant defaults above. set_default_behaviour copies what it points to,
  // and the help text reads the file prefix and description through it.
  const searchManager_t *manager;
  // Compared with the option code in scheme_of_letter before any other option is tried, so a
  // letter used here must not be the code of another option: the scheme would take it first.
  char letter;
  // Becomes param->search_type when the command line names no scheme. As soon as one scheme letter
  // is given, the defaults are dropped as a whole.
  int on_by_default;
  const char *option_help;
  const char *output_help;
};

// The position of a row is the index of its scheme in param->search_type, param->search and
// parse_state's selected array. Moving a row therefore moves its scheme in all of them, and also
// changes the order of the options and output lines in the help text.
const scheme_row kSchemes[] = {
    {&BUsearch_DEFAULT, 'b', 1, "Perform bottom-up search. ( DEFAULT )",
     "shortest knotted portion. Bottom-up search"},
    {&TDsearch_DEFAULT, 't', 0, "Perform top-down search.",
     "shortest continuously knotted portion. Top-down search"},
    {&UNSsearch_DEFAULT, 'u', 0, "Perform bottom-up search without checking the complementary arc.",
     "bottom-up search, without unknottedness check on the complementary arc"},
};
// Loops in this file run to KNTM_NSEARCH and index kSchemes directly, so a table with fewer rows
// would be read past its end. Adding a scheme means raising KNTM_NSEARCH together with the new
// row.
static_assert(sizeof kSchemes / sizeof kSchemes[0] == KNTM_NSEARCH, "one row per search");

// Gives the index of the scheme in the search arrays, not a yes or no: 'b' gives 0, 't' gives 1
// and 'u' gives 2. Callers must test for >= 0, since 0 is a valid scheme.
int scheme_of_letter(int letter) {
  for (int i = 0; i < KNTM_NSEARCH; i++)
    if (kSchemes[i].letter == letter) return i;
  // Long options without a letter also pass through here with their own codes; they match no row
  // and end up at this value.
  return -1;
}

/* The options the locators share with Torvex_identify, one row each; where
 * the two describe different outputs the row holds both help lines. */
struct shared_row {
  // The code in this entry is the key for KNTM_shared_option and for the switch in
  // KNTM_apply_shared_option; a new row needs a case there, or the option is accepted and has no
  // effect.
  KNTCLI_option option;      /* with the locators' help line */
  const char *identify_help; /* Torvex_identify's, or null: the same */
};

// Rows are looked up by code, so their order here does not matter; the order seen in the locators'
// help comes from locator_options. Limits written out in the help strings, such as 46339 for -x,
// are plain text and have to be changed along with the constants that the parser checks against.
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
      "(protein structures: Calpha traces), for every input. Default: detected for each "
      "input file from its name or first lines."},
     "input format: lammps (text dumps), xyz, coords, pdb or cif (protein structures: "
     "Calpha traces), for every input. Default: detected for each input file from its name "
     "or first lines."},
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
    {{'q', nullptr, KNTCLI_FLAG, nullptr,
      "no progress line on a terminal, and no length line per configuration."},
     "no progress line on a terminal."},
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
    {{KNTM_OPT_INVARIANT, "invariant", KNTCLI_TEXT, "homfly",
      "also the exact type and handedness from the HOMFLY-PT polynomial of the simplified "
      "diagram, of each configuration and reported arc: exact and chirality columns in the -o "
      "table (3_1#3_1 or 3_1#-3_1 where the determinants say 8_20; + - a ?). The knot "
      "column, the arcs and the result files stay as they are."},
     "also the exact type and handedness from the HOMFLY-PT polynomial of the simplified "
     "diagram: exact and chirality columns in the lines and the -o table, and the summary "
     "counts the rings it settled. The knot column stays as it is."},
    {{KNTM_OPT_NAME, "name", KNTCLI_TEXT, "rule",
      "knot names printed: first (default), the first table row with the two determinants; "
      "simplest, the row with the fewest crossings among them (3_1#3_1 instead of 8_20). "
      "The determinants, the searches and their arcs are the same under both."},
     "knot names printed: first (default), the first table row with the two determinants; "
     "simplest, the row with the fewest crossings among them (3_1#3_1 instead of 8_20)."},
    {{KNTM_OPT_CLOSURES, "closures", KNTCLI_TEXT, "random:N",
      "also close every open chain (and with --map every subchain) N times at random, two "
      "uniform points on a large sphere joined to its ends (docs/closures.md), and add the "
      "dominant type, its probability and every type's share to the -o table (columns "
      "dominant probability closures, e.g. 3_1:0.68|UN:0.32). Rings: their own type, 1. "
      "With --map, random:N:decided stops each cell once its dominant type and whether it "
      "holds half are those all N would give, random:N:confident once a test at about 95% "
      "says so; the cells' probabilities are then those of the closures made."},
     "also close every open chain (structures) N times at random, two uniform points on a "
     "large sphere joined to its ends (docs/closures.md): the lines and the -o table end in "
     "the dominant type, its probability and every type's share (3_1:0.68|UN:0.32). Rings: "
     "their own type, 1."},
};

/* The locators' options: the scheme letters, then the others. */
std::vector<KNTCLI_option> locator_options(void) {
  // Builds the list afresh on each call, for the parser in read_command_line and again for
  // locator_help, so both work from the same options. The order of the push_back calls is the
  // order in which the help text prints them.
  std::vector<KNTCLI_option> opts;
  opts.push_back(KNTM_shared_option(KNTM_LOCATOR, 'h'));
  opts.push_back(KNTCLI_version_option());
  for (const scheme_row &row : kSchemes)
    opts.push_back({row.letter, nullptr, KNTCLI_FLAG, nullptr, row.option_help});
  // Options that belong to the locators alone are written out in place, while those shared with
  // Torvex_identify are fetched by code. The values of -s and -m are handled in apply_option.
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
  // These too are the locators' own options, and each has a case in the switch of apply_option. An
  // entry without a case would be accepted on the command line and then fall to the default
  // branch, which does nothing.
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
  // Only codes that KNTM_shared_option can find may be listed here; an unknown one ends the
  // program through failed() as soon as the option list is built, which is on every start.
  const int inputs_and_outputs[] = {'f', 'n', 'o', 'q', KNTM_OPT_SUMMARY, KNTM_OPT_OUTDIR, 'j'};
  for (int code : inputs_and_outputs) opts.push_back(KNTM_shared_option(KNTM_LOCATOR, code));
  opts.push_back({'e', nullptr, KNTCLI_FLAG, nullptr,
                  "refine every reported arc to bead resolution on the unrectified chain: its "
                  "ends move one bead at a time while it keeps the knot (and, for -b and -t, its "
                  "complement stays unknotted), so the knotted length no longer depends on the "
                  "seed."});
  opts.push_back(KNTM_shared_option(KNTM_LOCATOR, KNTM_OPT_NAME));
  opts.push_back(KNTM_shared_option(KNTM_LOCATOR, KNTM_OPT_INVARIANT));
  opts.push_back(KNTM_shared_option(KNTM_LOCATOR, KNTM_OPT_CLOSURES));
  // The options for structure files come from their own table, and KNTM_shared_option searches
  // that same table first. Their values are passed on to KNTSO_apply by KNTM_apply_shared_option.
  for (const KNTCLI_option &o : KNTSO_options()) opts.push_back(o);
  opts.push_back({KNTM_OPT_MAP, "map", KNTCLI_FLAG, nullptr,
                  "also write the knot fingerprint: the knot type of every subchain (see "
                  "--map-stride), into a file named after the table or the input (_map.tsv)."});
  opts.push_back({KNTM_OPT_MAP_STRIDE, "map-stride", KNTCLI_INT, "K",
                  "with --map: subchain ends every K beads (default 1, every pair)."});
  opts.push_back({KNTM_OPT_ARC_STREAMS, "arc-streams", KNTCLI_FLAG, nullptr,
                  "every arc a search closes draws from its own random stream (from the seed, "
                  "the configuration and the arc), so one chain's search can use --threads; "
                  "the arcs differ from those of the default single stream."});
  opts.push_back({KNTM_OPT_THREADS, "threads", KNTCLI_INT, "N",
                  "with --arc-streams: threads for one chain's search (default 1, 0: one per "
                  "core); the result files do not depend on N. With --map: threads for the "
                  "map's subchains."});
  return opts;
}

/* --map and --map-stride; false for any other option. */
bool apply_map_option(param_t *param, int code, const char *text, int num) {
  // Also takes --arc-streams and --threads. The result tells apply_option whether the code was
  // dealt with here; on false it goes on to its own switch.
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
    case KNTM_OPT_ARC_STREAMS:
      param->arc_streams = 1;
      return true;
    case KNTM_OPT_THREADS:
      // Zero is stored as it is and stands for one thread per core, so only negative numbers and
      // those above 4096 are refused. The message quotes the word as typed, not the parsed number.
      if (num < 0 || num > 4096) {
        fprintf(stderr, "Option --threads needs 0 (one per core) to 4096 threads, not \"%s\".\n",
                text);
        program_exit(1);
      }
      param->threads = num;
      return true;
    case KNTM_OPT_MAP_STRIDE:
      // set_default_behaviour leaves map_stride at 0, a value this option refuses, so 0 in param
      // means that no stride was given.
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

/* The input files are the words that are not options, in any place; when
 * the last option took the only other word as its value (-c FILE), that
 * word is the input too. Result files are named after the first input.
 * Decides whether the run reads through KNT_traj. */
void settle_inputs(param_t *param, int argc, char **argv, int first, char *last_word) {
  /* The parser has moved the words that are not options to the end. */
  if (first >= argc) {
    // Reached when no word is left over as an input. With "-c chain.dat" as the whole command
    // line, argc is 3 and the parser returns 3: the saved word goes back into argv[2], first
    // becomes 2 and chain.dat is the one input, while -c has also taken its letter 'c' as the
    // closure letter. The word was saved before parsing because the parser reorders argv.
    argv[argc - 1] = last_word;
    first = argc - 1;
  }
  // Points into argv and copies nothing, so argv must stay in place and unchanged for as long as
  // param->inputs is read.
  param->inputs = argv + first;
  param->ninputs = argc - first;
  strcpy(param->filename, param->inputs[0]); /* fits: KNTCLI_open_input refuses longer names */
  /* Every input is checked now, before any result file is written. */
  for (int i = 1; i < param->ninputs; i++) KNTCLI_check_input(param->inputs[i]);
  // Has to come before the comparison with the inputs below: a bare name such as knots.tsv becomes
  // a path inside --outdir here, and that final path is the one to compare. It also has to wait
  // until parsing is over, since --outdir may follow -o on the command line.
  KNTM_place_outputs(param);
  for (const char *out : {param->table_name, param->summary_name})
    KNTCLI_refuse_input_as_output(param->inputs, param->ninputs, out);
  // An explicit -f wins over detection. Without it the format stored in param is the one detected
  // for the first input, whose name was copied into param->filename above.
  if (!param->f_format) param->in_format = KNTT_detect(param->filename);
  // Must come last, because the answer depends on the input count, the format and the output names
  // that were settled above.
  param->traj_mode = KNTM_reads_trajectories(param);
}

/* --closures random:N[:decided|:confident], N from 1 to a million; the
 * stop rule of the map's cells into *stop. Anything else ends the run. */
int closures_of(const char *text, int *stop) {
  // For "random:100:decided" the text after the prefix is "100:decided", rule points at ":decided"
  // and count is "100". For "random:100" rule is null and count is the whole remainder.
  int n = 0;
  const bool random = strncmp(text, "random:", 7) == 0;
  // Without the prefix this is an empty string, which keeps the strchr and the copy below valid;
  // the text is then refused by the test on random.
  const char *number = random ? text + 7 : "";
  const char *rule = strchr(number, ':');
  const std::string count = rule ? std::string(number, rule) : std::string(number);
  *stop = KNTSP_ALL;
  // The colon is part of the comparison because rule points at it. An unknown ending, or a colon
  // with nothing after it, matches neither line and leaves *stop at KNTSP_ALL.
  if (rule && strcmp(rule, ":decided") == 0) *stop = KNTSP_DECIDED;
  if (rule && strcmp(rule, ":confident") == 0) *stop = KNTSP_CONFIDENT;
  // A rule that is present while *stop is still KNTSP_ALL is an ending that was not recognised, so
  // "random:100:fast" is refused and not read as plain random:100. The order matters too: n is
  // compared with its limits only after KNTCLI_int has accepted the count.
  if (!random || (rule && *stop == KNTSP_ALL) || !KNTCLI_int(count.c_str(), &n) || n < 1 ||
      n > 1000000) {
    fprintf(stderr,
            "Option --closures takes random:N with N random closures from 1 to 1000000 "
            "(random:100), and with --map random:N:decided or random:N:confident for cells "
            "that stop early, not \"%s\".\n",
            text);
    program_exit(1);
  }
  return n;
}

/* What the parser has seen so far. */
struct parse_state {
  param_t *param;
  // Needed by ranged_value, which prints the program's help text when a number is refused.
  const KNTCLI_program *prog;
  // Kept apart from param->search_type, which holds the defaults during parsing. With -t alone the
  // result is top-down only; setting search_type directly would have left the default bottom-up
  // search on as well.
  int selected[KNTM_NSEARCH]; /* schemes named on the command line */
  // Separates "no scheme named", where the defaults stay, from a selection that replaces them.
  int any_selected;
};

/* A whole number in [lo, hi] for option -opt; anything else ends the run with
 * the program's help text (exit status 1). */
int ranged_value(const KNTCLI_program *prog, char opt, const char *text, int lo, int hi) {
  // Reads the option's text itself, so the callers pass the word and not the number from the
  // parser. Both limits are included: with the -m limit of 5792, 5792 is accepted, while 5793, 0
  // and "12x" end the run.
  int v = 0;
  if (!KNTCLI_int(text, &v) || v < lo || v > hi) {
    fprintf(stderr, "Option -%c takes a whole number from %d to %d, got \"%s\".\n", opt, lo, hi,
            text);
    prog->help(stderr, prog->name);
    program_exit(1);
  }
  return v;
}

// Called by KNTCLI_parse for the options it meets, with the parse_state from read_command_line as
// ctx. The code is offered to the schemes, then to the shared options, then to the map and thread
// options, and only what none of them takes reaches the switch. Effects appear in command-line
// order, so a repeated value option keeps its last value; checks that involve two options wait
// until parsing is over.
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
      // Goes through a function because the smallest stride is derived from the largest and both
      // must change together.
      KNTM_set_max_stride(param, num);
      break;
    case 'm':
      // The upper limit keeps 8 x memlen within ALX_MAX_DIM, the largest dimension the
      // identification accepts.
      param->memlen = ranged_value(state->prog, 'm', text, 1, KNTM_MAX_MEMLEN);
      fprintf(stderr, "Warning: Memory will be allocated to store %d beads.\n", param->memlen);
      fprintf(stderr, "Segmentation faults may result if the memory is not sufficient\n");
      break;
    case 'B':
      // The lower limit is 1 because 0, the value from set_default_behaviour, means that there is
      // no budget.
      param->closure_budget = ranged_value(state->prog, 'B', text, 1, INT_MAX);
      break;
    case 'F':
      // The number is stored without a check, since whether it fits depends on -T, -P and the
      // input. The flag beside it records that the option was given, so no bead number has to be
      // reserved for "not given".
      param->arc_start = num;
      param->f_arc_start = 1;
      break;
    case 'T':
      param->arc_end = num;
      param->f_arc_end = 1;
      break;
    case 'P':
      // The file is opened while options are still being parsed; KNTM_refuse_clashing_outputs
      // later compares its name with the outputs, so that the run does not empty the file it is
      // reading.
      KNTM_open_prev_search(param, text);
      break;
    default:
      break;
  }
}

// Has the signature that KNTCLI_program expects, so it serves both as the parser's help callback
// and for direct calls. Schemes, file prefixes and options are printed from the tables above, so a
// new scheme row or option shows up here without a change to this function.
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
  for (int i = 0; i < KNTM_NSEARCH; i++)
    fprintf(e, "%s -%c %s", i ? "," : "", kSchemes[i].letter, kSchemes[i].manager->fout_expl);
  fprintf(e, ".\nIf no search scheme is specified, only:");
  // Lists the rows marked on_by_default, the same flag that set_default_behaviour copies, so the
  // text cannot differ from what a run without scheme letters does.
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
  fprintf(e, "Without -f the format is detected from the name or first lines of each input file\n");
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
  // The list is built again because the callback receives only the stream and the program's name.
  // It must outlive the call below, which reads it through a plain pointer.
  const std::vector<KNTCLI_option> opts = locator_options();
  KNTCLI_print_options(e, opts.data(), (int)opts.size());
  fprintf(e, " \n");
}

} // namespace

// Looks in the structure options first and then in kShared, and returns a copy. The code has to
// exist in one of the two: it comes from the program's own lists and not from the user, so a miss
// is a programming error.
KNTCLI_option KNTM_shared_option(KNTM_program program, int code) {
  for (const KNTCLI_option &o : KNTSO_options())
    if (o.code == code) return o;
  for (const shared_row &row : kShared)
    if (row.option.code == code) {
      // Copied so that the help line can be replaced without touching the table. Only the help
      // text ever differs between the programs; the code, the long name and the kind of value are
      // the same for both.
      KNTCLI_option o = row.option;
      if (program == KNTM_IDENTIFY && row.identify_help) o.help = row.identify_help;
      return o;
    }
  failed("KNTM_shared_option: no shared option with this code.");
}

// Serves the locators and Torvex_identify alike. True means the option was taken, false that the
// caller should try its own options; a refused value ends the run here. The program argument
// changes only the wording for -n and whether an early stop is allowed in --closures.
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
      // The limit is one below ALX_MAX_DIM. As with -B, 0 cannot be given and is left to mean that
      // the option is absent.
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
      // Has two effects later: settle_inputs skips the detection, and KNTM_reads_trajectories
      // answers yes even for "-f coords", which without the flag would be read as a plain
      // coordinate file.
      param->f_format = 1;
      return true;
    }
    case 'n':
      // Zero is the value for "not given", so a typed 0 is refused below along with negative
      // numbers.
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
      // The three options differ only in the buffer they fill. The name is stored as typed;
      // --outdir is joined to the other two in settle_inputs, where KNTM_place_outputs tests the
      // length again because the joined path is longer.
      char *dst = code == 'o' ? param->table_name
                              : (code == KNTM_OPT_SUMMARY ? param->summary_name : param->outdir);
      // An empty name has to be refused here, since an empty buffer means "no such output"
      // everywhere else and the option would be silently ignored.
      if (text[0] == '\0') output_open_failed(text, ENOENT);
      // The longest name accepted has KNTM_FNAME_LEN - 1 characters, which leaves one byte for the
      // terminating null written by strcpy.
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
    case KNTSO_OPT_PLDDT:
    case KNTSO_OPT_PLDDT_MIN:
      KNTSO_apply(&param->structure, code, text);
      return true;
    case KNTM_OPT_INVARIANT:
      // The comparison is exact, so "HOMFLY" is refused.
      if (strcmp(text, "homfly") != 0) {
        fprintf(stderr, "Unknown invariant \"%s\" (--invariant homfly).\n", text);
        program_exit(1);
      }
      param->invariant = 1;
      return true;
    case KNTM_OPT_CLOSURES:
      // Fills two fields: the number of closures is returned and the stop rule goes to
      // closure_stop, where KNTSP_ALL means that no early stop was asked for.
      param->closures = closures_of(text, &param->closure_stop);
      // Torvex_identify can refuse at once, because it has no map. For the locators the matching
      // test is at the end of read_command_line, since --map may come after --closures.
      if (param->closure_stop != KNTSP_ALL && program == KNTM_IDENTIFY) {
        fprintf(stderr,
                "Option --closures %s: the early stop is for the cells of --map (Torvex_linear, "
                "Torvex_ring); use random:N.\n",
                text);
        program_exit(1);
      }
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

int KNTM_reads_trajectories(const param_t *param) {
  return param->in_format != KNTT_COORDS || param->f_format || param->chain_len > 0 ||
         param->table_name[0] || param->summary_name[0] || param->ninputs > 1;
}

// For callers that have no KNTCLI_program at hand; the name comes from the GNU C library, which
// takes it from argv[0] without its folder.
void print_help(void) { locator_help(stderr, program_invocation_short_name); }

// Must run before read_command_line, which changes only what the options mention and relies on
// these values for the rest. The input stream and its file name are not set here;
// read_command_line fills them in.
void set_default_behaviour(param_t *param) {
  param->min_stride = 2;
  // The exponent in KNTM_set_max_stride, so it has to be set before -s is applied. Four sweeps
  // make the divisor there 16.
  param->simp_sweeps = 4;
  param->fin_prev_search = nullptr;
  param->memlen = KNTM_DEFAULT_MEMLEN;
  param->seed = KNTCLI_default_seed();
  // Together with f_max_stride = 0 this means that -s was not given; the stride is then taken from
  // the chain length, 20 for a chain of 1000 beads according to the help text.
  param->max_stride = 0;
  param->arc_start = -2;
  param->arc_end = -2;
  param->print_conf = 0;
  param->closure_type = 'H';
  for (int i = 0; i < KNTM_NSEARCH; i++) {
    param->search_type[i] = kSchemes[i].on_by_default;
    // A copy of the whole structure, so a run can change its own search entries while the constant
    // defaults stay as they are.
    param->search[i] = *kSchemes[i].manager;
  }
  param->counter = 0;
  param->ws = nullptr;
  param->arc_streams = 0;
  param->invariant = 0;
  param->threads = 1;
  param->f_arc_start = 0;
  param->f_arc_end = 0;
  param->f_prev_search = 0;
  param->f_max_stride = 0;
  // A placeholder until -f or the detection in settle_inputs stores a real format.
  param->in_format = -1;
  param->structure = KNTS_options();
  param->map = 0;
  param->map_stride = 0;
  param->closures = 0;
  param->closure_stop = KNTSP_ALL;
  param->closures_row = KNTRP_closures();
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
  // Not a fixed number: the default is asked of KNT_workers. A value of 0 or more selects worker
  // processes in run_all_configurations, so 0 is not the "off" value here.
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

// Sets the largest stride as given and derives the smallest from it by halving once per sweep.
// With 4 sweeps, 100 gives 100 / 16 = 6 and 64 gives 4; 50 gives 3, which is raised to the floor
// case and becomes 2. The smallest stride is thus 2 or at least 4.
void KNTM_set_max_stride(param_t *param, int stride) {
  param->max_stride = stride;
  param->f_max_stride = 1;
  int ms = param->max_stride / myipow(2, param->simp_sweeps);
  // A negative stride means unlimited, so there is nothing to divide and the smallest stride is 2.
  // The same holds for -s 0 and for any value below 64 with 4 sweeps.
  if (param->max_stride < 0 || ms <= 3) ms = 2;
  param->min_stride = ms;
}

// Runs in a fixed order: help requests, refusal of unknown options, opening the first input,
// applying the options, settling inputs and outputs, and last the checks that need more than one
// option. It expects param to hold the values from set_default_behaviour. On return param->fin is
// open on the file named in param->filename.
void read_command_line(param_t *param, int argc, char **argv) {
  const std::vector<KNTCLI_option> opts = locator_options();
  // The program description below keeps a bare pointer into this vector, so the vector must not be
  // changed or destroyed while prog is in use.
  const KNTCLI_program prog = {KNTCLI_program_name(argc > 0 ? argv[0] : nullptr),
                               opts.data(),
                               (int)opts.size(),
                               false,
                               false,
                               locator_help};
  // Comes before the other checks, so that asking for help works without an input file.
  KNTCLI_help_if_asked(&prog, argc, argv);
  if (argc < 2) {
    locator_help(stderr, prog.name);
    program_exit(1);
  }
  /* The input file is opened before the options are applied: the first
   * word that is no option; the last word when there is none (-c FILE).
   * An unknown option is refused first, not taken for the input. */
  char *last_word = argv[argc - 1];
  KNTCLI_check_options(&prog, argc, argv);
  // Null when every word is an option or the value of one; the last word is then opened, which is
  // the same choice settle_inputs makes after parsing.
  const char *first_input = KNTCLI_first_operand(&prog, argc, argv);
  const char *opened = first_input ? first_input : last_word;
  param->fin = KNTCLI_open_input(opened);
  parse_state state = {param, &prog, {0}, 0};
  // The result is the index in argv of the first word that is no option, or argc when there is
  // none. From here on argv may be reordered, so last_word has to be used instead of argv[argc -
  // 1].
  const int first_word = KNTCLI_parse(&prog, argc, argv, apply_option, &state);
  settle_inputs(param, argc, argv, first_word, last_word);
  // Compares names, so the usual case, where both agree, keeps the stream that is already open;
  // this matters for a pipe, which cannot be read from the start a second time.
  if (strcmp(opened, param->filename) != 0) { /* the parser saw another first input */
    // The standard input is left open, since it belongs to the process and not to this parameter
    // set.
    if (param->fin != stdin) fclose(param->fin);
    // Until the next call returns, param holds null and not the stream that was just closed.
    param->fin = nullptr;
    param->fin = KNTCLI_open_input(param->filename);
  }
  // Placed after parsing because -F, -T and -P may come in any order and are judged together.
  KNTM_check_brackets(param);
  // Tested only now because --map may stand before or after --closures.
  if (param->closure_stop != KNTSP_ALL && !param->map) {
    fprintf(stderr,
            "Option --closures random:N:decided or :confident stops the cells of --map early; "
            "without --map use random:N.\n");
    program_exit(1);
  }
  /* Named schemes replace the default set. */
  if (state.any_selected)
    for (int i = 0; i < KNTM_NSEARCH; i++) param->search_type[i] = state.selected[i];
}
