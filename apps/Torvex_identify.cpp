/* Torvex_identify: the knot type of every ring configuration of its input
 * (a coordinate file, dumps or xyz trajectories), one line per
 * configuration, without localisation; with -o also a table. */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "KNT_cli.h"
#include "KNT_contact.h"
#include "KNT_identify.h"
#include "KNT_io.h"
#include "KNT_lib.h"
#include "KNT_manager.h"
#include "messages.h"
#include "KNT_report.h"
#include "KNT_structopt.h"
#include "KNT_run.h"
#include "KNT_traj.h"
#include "KNT_workers.h"
#include "prng.h"

#include <string>

namespace {

const int kMemlen = 1000; /* the locators' default expected chain length */

/* The options: those shared with the locators (KNT_manager's table), and -c. */
std::vector<KNTCLI_option> identify_options(void) {
  std::vector<KNTCLI_option> opts;
  const int first[] = {'r', 'j', 'x', 'h', 'f', 'n', 'o', 'q', KNTM_OPT_SUMMARY};
  for (int code : first) opts.push_back(KNTM_shared_option(KNTM_IDENTIFY, code));
  opts.push_back({'c', nullptr, KNTCLI_FLAG, nullptr,
                  "add a column of candidates: every table row with the ring's two determinants, "
                  "fewest crossings first, joined by | (3_1#3_1|8_20|10_140|11n_73|11n_74)."});
  const int last[] = {KNTM_OPT_NAME, KNTM_OPT_CHAIN, KNTSO_OPT_MODEL, KNTM_OPT_GAPS,
                      KNTM_OPT_OUTDIR};
  for (int code : last) opts.push_back(KNTM_shared_option(KNTM_IDENTIFY, code));
  return opts;
}
const int kPlainOptions = 4; /* -r, -j, -x, -h: those of a plain coordinate run */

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
          "(read in the order given: LAMMPS text dumps, xyz frames or coordinate files).\n"
          "Each ring is centred on its first bead, turned by a random rotation,\n"
          "simplified and named from its two Alexander determinants (t = -1 and\n"
          "t = -2) looked up in the table of 893 known knots.\n"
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
          " \" candidates\" and each line in <TAB>candidates.\n"
          "\n"
          "OPTIONS\n");
  KNTCLI_print_options(out, opts.data(), nopts);
  fprintf(out,
          "\n"
          "The seed used is written to the standard error stream, so that a run\n"
          "can be repeated with -r.\n");
}

struct identify_args {
  std::vector<const char *> inputs;
  /* The shared options' values: seed, workers (-j: -1 not given), in_format
   * (-1 until known), f_format, chain_len, quiet, table_name, summary_name
   * (empty: none), outdir, max_crossings (0: the default), name_rule,
   * structure. */
  param_t param{};
  const char *table;          /* -o placed in --outdir, or null */
  const char *summary;        /* --summary the same way, or null */
  const KNTCLI_program *prog; /* for the help in refusals */
  bool candidates;            /* -c */
};

void apply_option(void *ctx, int code, const char *text, int num) {
  identify_args *args = static_cast<identify_args *>(ctx);
  if (KNTM_apply_shared_option(&args->param, args->prog, KNTM_IDENTIFY, code, text, num)) return;
  if (code == 'c') args->candidates = true;
}

identify_args parse_command_line(int argc, char **argv) {
  const std::vector<KNTCLI_option> opts = identify_options();
  const KNTCLI_program prog = {
      KNTCLI_program_name(argv[0]), opts.data(), (int)opts.size(), false, true, print_usage};
  KNTCLI_help_if_asked(&prog, argc, argv);
  identify_args args;
  set_default_behaviour(&args.param);
  args.table = nullptr;
  args.summary = nullptr;
  args.prog = &prog;
  args.candidates = false;
  const int first = KNTCLI_parse(&prog, argc, argv, apply_option, &args);
  args.prog = nullptr;
  if (argc - first < 1) {
    print_usage(stderr, prog.name);
    program_exit(1);
  }
  for (int i = first; i < argc; i++) args.inputs.push_back(argv[i]);
  if (args.param.max_crossings == 0) args.param.max_crossings = ALX_DEFAULT_MAX_CROSSINGS;
  return args;
}

void print_header(const identify_args &args) {
  printf("# index Adet_1 Adet_2 knot%s\n", args.candidates ? " candidates" : "");
}

/* -o and --summary names without a folder go into --outdir. */
void place_outputs(identify_args *args) {
  KNTM_place_outputs(&args->param);
  if (args->param.table_name[0]) args->table = args->param.table_name;
  if (args->param.summary_name[0]) args->summary = args->param.summary_name;
}

/* Writes the line of one configuration; with a report, its row too and its
 * summary entry (as text to events, in a worker process). Names follow the
 * naming rule; the identification itself does not depend on it. */
void identify_one(const identify_args &args, FILE *out, KNTarc *ring, long index, KNTID_wspace *ws,
                  FILE *table, KNTRP_summary *summary, FILE *events, const KNTRP_key *key) {
  char reason[128];
  KNTid id = KNTR_identify_ring(ring, ws, reason, sizeof reason);
  if (id.k_id == KNTID_NOT_IDENTIFIABLE)
    fprintf(stderr, "Warning: configuration %ld is not identifiable (%s); reported as ??\n", index,
            reason);
  id = KNTID_named(id, args.param.name_rule);
  char name[64];
  KNTID_get_rolfsen(name, sizeof name, id);
  fprintf(out, "%ld\t%d %d\t%s", index, id.Adets[0], id.Adets[1], name);
  if (args.candidates) {
    char candidates[64];
    KNTID_candidates_text(candidates, sizeof candidates, id);
    fprintf(out, "\t%s", candidates);
  }
  fputc('\n', out);
  check_written(out, "the standard output"); /* on record before the next */
  if (table) KNTRP_table_row(table, key, id, nullptr, -1, -1, -1);
  if (summary) KNTRP_summary_conf(summary, id);
  if (events) KNTRP_summary_conf_line(events, id);
  KNTfree_arc(ring);
}

/* -j: every ring from its own stream, on worker processes. */
struct identify_job {
  const identify_args *args;
  FILE *fin;         /* plain coordinate file, or */
  KNTT_reader *traj; /* trajectory input */
  KNTID_wspace *ws;
  int seed;
  bool table;
  KNTRP_summary *summary;
  KNTRP_residues residues; /* of the ring a worker identifies */
};

bool read_job(void *ctx, long, std::string *rec) {
  identify_job *job = static_cast<identify_job *>(ctx);
  KNTarc *ring;
  KNTRP_key key = {0, 0, 0, 1, 0, nullptr, nullptr};
  KNTRP_residues residues;
  if (job->traj) {
    KNTT_conf c;
    if (!KNTT_next(job->traj, &c)) return false;
    ring = c.chain;
    key = {c.frame, c.timestep, c.has_timestep, c.molecule, c.chain->len, nullptr, nullptr};
    residues = KNTSO_residues_of(c);
  } else if (!(ring = KNTIOread_ring(job->fin))) {
    return false;
  }
  for (long long v : {(long long)key.frame, key.timestep, (long long)key.has_timestep,
                      (long long)key.molecule, (long long)key.beads})
    KNTW_put_int(rec, v);
  KNTSO_put_residues(rec, residues);
  KNTW_put_arc(rec, ring);
  KNTfree_arc(ring);
  return true;
}

void compute_job(void *ctx, long index, const std::string &rec, FILE **outs) {
  identify_job *job = static_cast<identify_job *>(ctx);
  size_t pos = 0;
  KNTRP_key key;
  key.frame = (long)KNTW_get_int(rec, &pos);
  key.timestep = KNTW_get_int(rec, &pos);
  key.has_timestep = (int)KNTW_get_int(rec, &pos);
  key.molecule = (long)KNTW_get_int(rec, &pos);
  key.beads = (int)KNTW_get_int(rec, &pos);
  job->residues = KNTSO_get_residues(rec, &pos);
  key.residues = job->residues.labels.empty() ? nullptr : &job->residues;
  key.map = nullptr;
  KNTarc *ring = KNTW_get_arc(rec, &pos);
  int s = prng_stream_seed(job->seed, index);
  initran_(&s);
  FILE *table = job->table ? outs[1] : nullptr;
  FILE *events = job->traj ? outs[job->table ? 2 : 1] : nullptr;
  identify_one(*job->args, outs[0], ring, index, job->ws, table, nullptr, events, &key);
}

void consume_job(void *ctx, int, const std::string &text) {
  KNTRP_summary_replay(static_cast<identify_job *>(ctx)->summary, text.c_str());
}

void identify_on_workers(const identify_args &args, identify_job *job, FILE *table) {
  std::vector<FILE *> sinks = {stdout};
  std::vector<const char *> names = {"the standard output"};
  if (table) {
    sinks.push_back(table);
    names.push_back(args.table);
  }
  if (job->traj) {
    sinks.push_back(nullptr); /* summary entries */
    names.push_back(nullptr);
  }
  KNTW_task task{job,          read_job,    compute_job,       (int)sinks.size(),
                 sinks.data(), consume_job, "Torvex_identify", names.data()};
  KNTW_run(&task, args.param.workers);
}

/* Dumps, xyz frames, several files or table output: through KNT_traj, with
 * the table, a progress line on a terminal (not with -j) and the summary at
 * the end. */
void identify_trajectory(const identify_args &args, KNTID_wspace *ws) {
  FILE *table = args.table ? KNTRP_table_open_residues(KNTW_output_name(args.table),
                                                       KNTSO_is_structure(args.param.in_format))
                           : nullptr;
  FILE *sout = stderr;
  errno = 0;
  if (args.summary && !(sout = fopen(KNTW_output_name(args.summary), "w")))
    output_open_failed(args.summary, errno);
  KNTRP_summary *summary = KNTRP_summary_alloc();
  KNTT_reader *r = KNTT_alloc(args.inputs.data(), (int)args.inputs.size(),
                              (KNTT_format)args.param.in_format, 1, args.param.chain_len);
  KNTT_set_structure_options(r, args.param.structure);
  print_header(args);
  if (args.param.workers >= 0) {
    identify_job job{&args, nullptr, r, ws, args.param.seed, table != nullptr, summary, {}};
    identify_on_workers(args, &job, table);
  } else {
    KNTRP_progress *progress =
        KNTRP_progress_alloc(!args.param.quiet && isatty(fileno(stderr)), stderr);
    KNTT_conf c;
    for (int index = 0; KNTT_next(r, &c); index++) {
      KNTRP_progress_clear(progress);
      const KNTRP_residues residues = KNTSO_residues_of(c);
      const KNTRP_key key = {c.frame,        c.timestep,
                             c.has_timestep, c.molecule,
                             c.chain->len,   residues.labels.empty() ? nullptr : &residues,
                             nullptr};
      identify_one(args, stdout, c.chain, index, ws, table, summary, nullptr, &key);
      KNTRP_progress_update(progress, index + 1, KNTT_bytes_done(r), KNTT_bytes_total(r));
    }
    KNTRP_progress_free(progress);
  }
  KNTT_free(r);
  KNTRP_summary_write(sout, summary);
  if (sout != stderr) close_written(sout, args.summary);
  KNTRP_summary_free(summary);
  KNTRP_table_close(table);
}

void identify_rings(const identify_args &args, FILE *fin, KNTID_wspace *ws) {
  print_header(args);
  if (args.param.workers >= 0) {
    identify_job job{&args, fin, nullptr, ws, args.param.seed, false, nullptr, {}};
    identify_on_workers(args, &job, nullptr);
    return;
  }
  KNTarc *ring;
  for (int index = 0; (ring = KNTIOread_ring(fin)) != nullptr; index++)
    identify_one(args, stdout, ring, index, ws, nullptr, nullptr, nullptr, nullptr);
}

int run(int argc, char **argv) {
  identify_args args = parse_command_line(argc, argv);
  place_outputs(&args);
  FILE *fin = KNTCLI_open_input(args.inputs[0]);
  for (size_t i = 1; i < args.inputs.size(); i++) KNTCLI_check_input(args.inputs[i]);
  for (const char *out : {args.table, args.summary})
    KNTCLI_refuse_input_as_output(args.inputs.data(), (int)args.inputs.size(), out);
  KNTCLI_refuse_table_as_summary(args.table, args.summary);
  if (!args.param.f_format) args.param.in_format = KNTT_detect(args.inputs[0]);
  const bool trajectory = args.param.in_format != KNTT_COORDS || args.param.f_format ||
                          args.param.chain_len > 0 || args.table || args.summary ||
                          args.inputs.size() > 1;
  if (args.param.workers >= 0)
    fprintf(stderr, "Torvex_identify seed: %d (%s streams)\n", args.param.seed, KNTW_STREAMS_TEXT);
  else
    fprintf(stderr, "Torvex_identify seed: %d\n", args.param.seed);
  initran_(&args.param.seed);

  KNTID_ws_var sizes = {2 * kMemlen, 1000, args.param.max_crossings};
  KNTID_wspace *ws = KNTID_wspace_init(sizes);
  if (trajectory)
    identify_trajectory(args, ws);
  else
    identify_rings(args, fin, ws);
  KNTID_free_wspace(ws);
  if (fin != stdin) fclose(fin);
  check_written(stdout, "the standard output");
  return 0;
}

} // namespace

int main(int argc, char **argv) { return torvex_main(argc, argv, run); }
