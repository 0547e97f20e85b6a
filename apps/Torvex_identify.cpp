/* Torvex_identify: the knot type of every ring configuration of its input
 * (coordinate files, dumps, xyz trajectories or protein structures), one line per
 * configuration, without localisation; with -o also a table. */
#include <cstdio>
#include <vector>

#include "KNT_cli.h"
#include "KNT_identify.h"
#include "KNT_manager.h"
#include "KNT_report.h"
#include "KNT_config.h"
#include "KNT_run.h"
#include "KNT_structopt.h"
#include "KNT_traj.h"
#include "KNT_workers.h"
#include "KNT_main.h"
#include "messages.h"
#include "prng.h"

namespace {

/* The options: those shared with the locators (KNTM_options' table), and -c. */
std::vector<KNTCLI_option> identify_options(void) {
  std::vector<KNTCLI_option> opts;
  for (int code : {'r', 'j', 'x', 'h'}) opts.push_back(KNTM_shared_option(KNTM_IDENTIFY, code));
  opts.push_back(KNTCLI_version_option());
  const int first[] = {'f', 'n', 'o', 'q', KNTM_OPT_SUMMARY};
  for (int code : first) opts.push_back(KNTM_shared_option(KNTM_IDENTIFY, code));
  opts.push_back({'c', nullptr, KNTCLI_FLAG, nullptr,
                  "add a column of candidates: every table row with the ring's two determinants, "
                  "fewest crossings first, joined by | (3_1#3_1|8_20|10_140|11n_73|11n_74)."});
  const int last[] = {KNTM_OPT_NAME,   KNTM_OPT_INVARIANT,  KNTM_OPT_CLOSURES,
                      KNTM_OPT_CHAIN,  KNTSO_OPT_MODEL,     KNTM_OPT_GAPS,
                      KNTSO_OPT_PLDDT, KNTSO_OPT_PLDDT_MIN, KNTM_OPT_OUTDIR};
  for (int code : last) opts.push_back(KNTM_shared_option(KNTM_IDENTIFY, code));
  return opts;
}
const int kPlainOptions = 5; /* -r -j -x -h --version: those of a plain coordinate run */

void print_usage(FILE *out, const char *program) {
  const std::vector<KNTCLI_option> opts = identify_options();
  const int nopts = (int)opts.size();
  fprintf(out, "usage: %s", program);
  KNTCLI_print_synopsis(out, opts.data(), kPlainOptions);
  fprintf(out, " input_file [input_file ...]\n       trajectories, tables and names:");
  KNTCLI_print_synopsis(out, opts.data() + kPlainOptions, nopts - kPlainOptions);
  fprintf(out,
          "\n"
          "\n"
          "Identifies the knot type of every ring configuration in the input files\n"
          "(read in the order given: LAMMPS text dumps, xyz frames, pdb or mmCIF structures or\n"
          "coordinate files).\n"
          "Each ring is centred on its first bead, turned by a random rotation,\n"
          "simplified and named from its two Alexander determinants (t = -1 and\n"
          "t = -2) looked up in the table of 893 known knots.\n"
          "The chains of pdb and mmCIF structures are open: each is closed as\n"
          "Torvex_linear closes it (the minimally interfering hull closure), not\n"
          "by a straight bond from its last residue to its first.\n"
          "\n"
          "coordinate files are in the format:\n\tN\n\tx y z\n\tx y z\n\t...\n"
          "where N is the number of coordinate lines of the configuration; the\n"
          "last line repeats the first (rings). Several configurations can be\n"
          "given one after the other.\n"
          "\n"
          "OUTPUT (standard output)\n"
          " # index Adet_1 Adet_2 knot\n"
          " i<TAB>Adet_1 Adet_2<TAB>name\n"
          " one line per configuration, i counted from 0; name is ?? when the\n"
          " determinants are not in the table. With -c the header ends in\n"
          " \" candidates\" and each line in <TAB>candidates; with --closures then in\n"
          " \" dominant probability closures\" and <TAB>dominant<TAB>p<TAB>spectrum.\n"
          "\n"
          "OPTIONS\n");
  KNTCLI_print_options(out, opts.data(), nopts);
  fprintf(out,
          "\n"
          "The seed used is written to the standard error stream, so that a run\n"
          "can be repeated with -r.\n");
}

struct identify_args {
  std::vector<char *> inputs;
  /* The options' values: seed, workers (-j: -1 not given), in_format (-1
   * until known), f_format, chain_len, quiet, table_name, summary_name
   * (empty: none), outdir, max_crossings (0: the default), name_rule,
   * structure, candidates (-c). */
  param_t param{};
  const KNTCLI_program *prog; /* for the help in refusals */
};

void apply_option(void *ctx, int code, const char *text, int num) {
  identify_args *args = static_cast<identify_args *>(ctx);
  if (KNTM_apply_shared_option(&args->param, args->prog, KNTM_IDENTIFY, code, text, num)) return;
  if (code == 'c') args->param.candidates = 1;
}

identify_args parse_command_line(int argc, char **argv) {
  const std::vector<KNTCLI_option> opts = identify_options();
  const KNTCLI_program prog = {
      KNTCLI_program_name(argv[0]), opts.data(), (int)opts.size(), false, true, print_usage};
  KNTCLI_help_if_asked(&prog, argc, argv);
  identify_args args;
  set_default_behaviour(&args.param);
  for (int &search : args.param.search_type) search = 0; /* names only */
  args.prog = &prog;
  const int first = KNTCLI_parse(&prog, argc, argv, apply_option, &args);
  args.prog = nullptr;
  if (argc - first < 1) {
    print_usage(stderr, prog.name);
    program_exit(1);
  }
  for (int i = first; i < argc; i++) args.inputs.push_back(argv[i]);
  return args;
}

void print_header(const identify_args &args) {
  printf("# index Adet_1 Adet_2 knot%s%s%s\n", args.param.candidates ? " candidates" : "",
         args.param.closures > 0 ? " dominant probability closures" : "",
         args.param.invariant ? " exact chirality" : "");
}

/* A chain of a structure file: an open chain, not a ring. */
bool read_as_open_chain(const param_t *param) {
  const KNTRP_residues *r = param->report ? param->report->key.residues : nullptr;
  return r && !r->labels.empty();
}

/* What the linear locator's computation says of an open chain, searches
 * aside. */
class identity_sink : public KNTR_sink {
 public:
  explicit identity_sink(param_t *param) : param_(param) {}
  void not_identifiable(const char *why) override {
    id = KNTid_NOT_IDENTIFIABLE;
    snprintf(reason, sizeof reason, "%s", why);
  }
  void closures(const KNTSP_spectrum &sp) override { KNTCF_closures_row(param_, sp); }
  void simplified(int, int) override {}
  void identified(KNTid k) override { id = k; }
  void searched(int, KNTarc *, KNTid) override {}
  void stopped(int, KNTid) override {}
  KNTid id = KNTid_DEFAULT;
  char reason[128] = "";

 private:
  param_t *param_;
};

/* The open chain closed and identified as Torvex_linear does it (the
 * record, read as a ring, is taken as open and released). */
KNTid identify_open_chain(param_t *param, KNTarc *chain, char *reason, int bfs) {
  chain->arc_type = 'L';
  chain->end = chain->len - 1;
  torvex::Settings s = KNTCF_settings(param);
  s.searches.clear();
  s.map = false;
  const KNTR_job job = {&s, param->counter, param->filename, {true, 0, chain->len - 1}};
  identity_sink sink(param);
  KNTR_linear_compute(param->ws, job, chain, &sink);
  snprintf(reason, bfs, "%s", sink.reason);
  return sink.id;
}

/* One configuration (param->counter): its line on param->lines; in
 * trajectory mode its table row and its summary entry (as text to the
 * events stream, in a worker process). With -j it starts from its own
 * random stream. Names follow the naming rule; the identification itself
 * does not depend on it. */
void identify_configuration(param_t *param, KNTarc *ring) {
  KNTR_seed_configuration(param);
  KNTCF_closures_begin(param);
  const long index = param->counter;
  char reason[128];
  KNTid id;
  if (read_as_open_chain(param)) {
    id = identify_open_chain(param, ring, reason, sizeof reason);
    ring = nullptr;
  } else {
    id = KNTR_identify_ring(param->ws, ring, reason, sizeof reason);
    if (param->closures > 0 && id.k_id != KNTID_NOT_IDENTIFIABLE)
      KNTCF_closures_row(param, KNTSP_single(id));
  }
  if (id.k_id == KNTID_NOT_IDENTIFIABLE)
    fprintf(stderr, "Warning: configuration %ld is not identifiable (%s); reported as ??\n", index,
            reason);
  id = KNTID_named(id, param->name_rule);
  char name[64];
  KNTID_get_rolfsen(name, sizeof name, id);
  FILE *out = param->lines;
  fprintf(out, "%ld\t%d %d\t%s", index, id.Adets[0], id.Adets[1], name);
  if (param->candidates) {
    char candidates[64];
    KNTID_candidates_text(candidates, sizeof candidates, id);
    fprintf(out, "\t%s", candidates);
  }
  if (param->closures > 0) {
    const KNTRP_closures &c = param->closures_row;
    fprintf(out, "\t%s\t%s\t%s", c.dominant.c_str(), c.probability.c_str(), c.spectrum.c_str());
  }
  /* --invariant homfly: the polygon identification just simplified. */
  KNTRP_exact exact;
  if (param->invariant && id.k_id != KNTID_NOT_IDENTIFIABLE) {
    const KNTR_exact e = KNTR_exact_identified(param->ws, id);
    exact = {e.exact, e.chirality};
  }
  if (param->invariant) {
    fprintf(out, "\t%s\t%s", exact.exact.c_str(), exact.chirality.c_str());
    KNTCF_count_exact(param, exact.exact);
  }
  fputc('\n', out);
  check_written(out, "the standard output"); /* on record before the next */
  if (KNTM_report *report = param->report) {
    if (param->invariant) report->key.exact = &exact;
    if (report->table) KNTRP_table_row(report->table, &report->key, id, nullptr, -1, -1, -1);
    report->key.exact = nullptr;
    if (report->events)
      KNTRP_summary_conf_line(report->events, id);
    else
      KNTRP_summary_conf(report->summary, id);
  }
  if (ring) KNTfree_arc(ring);
}

/* Every configuration through the locators' reading loop (KNTM_loop):
 * dumps, xyz frames, several files or table output go through KNT_traj,
 * with the table, a progress line on a terminal (not with -j) and the
 * summary at the end; a plain coordinate file is read as it is. */
void identify_all(identify_args *args, bool trajectory) {
  param_t *param = &args->param;
  if (trajectory) KNTM_report_open(param);
  param->traj_mode = trajectory;
  param->lines = stdout;
  print_header(*args);
  run_all_configurations(param, 1, KNTM_no_brackets, identify_configuration);
  param->lines = nullptr;
  KNTM_report_close(param);
}

int run(int argc, char **argv) {
  identify_args args = parse_command_line(argc, argv);
  KNTM_place_outputs(&args.param); /* -o and --summary into --outdir */
  FILE *fin = KNTCLI_open_input(args.inputs[0]);
  for (size_t i = 1; i < args.inputs.size(); i++) KNTCLI_check_input(args.inputs[i]);
  for (const char *out : {args.param.table_name, args.param.summary_name})
    KNTCLI_refuse_input_as_output(args.inputs.data(), (int)args.inputs.size(), out);
  KNTCLI_refuse_table_as_summary(args.param.table_name, args.param.summary_name);
  KNTCLI_make_folder(args.param.outdir);
  if (!args.param.f_format) args.param.in_format = KNTT_detect(args.inputs[0]);
  args.param.inputs = args.inputs.data();
  args.param.ninputs = (int)args.inputs.size();
  const bool trajectory = KNTM_reads_trajectories(&args.param);
  if (args.param.workers >= 0)
    fprintf(stderr, "Torvex_identify seed: %d (%s streams)\n", args.param.seed, KNTW_STREAMS_TEXT);
  else
    fprintf(stderr, "Torvex_identify seed: %d\n", args.param.seed);
  KNTWS_ptr ws(KNTWS_alloc(args.param.memlen, args.param.max_crossings));
  KNTWS_seed(ws.get(), args.param.seed);
  args.param.ws = ws.get();
  args.param.fin = fin;
  args.param.workers_name = "Torvex_identify";
  identify_all(&args, trajectory);
  args.param.ws = nullptr;
  if (fin != stdin) fclose(fin);
  check_written(stdout, "the standard output");
  return 0;
}

} // namespace

int main(int argc, char **argv) { return torvex_main(argc, argv, run); }
