/* KNTM_startup: a run's start-up (settings, result files, table, map, workspace) and its shut-down. */
#include "KNTM_startup.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "KNTM_names.h"
#include "KNTM_options.h"
#include "KNTM_settings.h"
#include "KNT_identify.h"
#include "KNT_map.h"
#include "KNT_outlock.h"
#include "KNT_mapfile.h"
#include "KNT_traj.h"
#include "KNT_workers.h"
#include "messages.h"
#include "prng.h"

namespace {
/* --map: the map file, refused when it is one of the inputs. */
void open_map_file(param_t *param) {
  // The name goes into param first, because the input check, the messages here and the final close
  // in torvex_terminate all read param->map_name.
  KNTM_map_name(param->map_name, param);
  if (KNTT_names_input(param->inputs, param->ninputs, param->map_name)) {
    fprintf(stderr, "Output file %s is one of the input files.\n", param->map_name);
    program_exit(1);
  }
  param->map_tally = new KNTMAP_tally;
  param->map_out = KNTOL_open_output(KNTW_output_name(param->map_name));
  /* Structure runs name the cell ends' residues too (KNTM_report_open comes first). */
  KNTMAP_write_header(param->map_out, param->closures > 0,
                      param->report && param->report->structure_columns);
  // The header is checked as soon as it is written, before any configuration is computed.
  check_written(param->map_out, param->map_name);
}
} // namespace

void KNTM_report_open(param_t *param) {
  param->report = new KNTM_report;
  // Settled before the table is opened, since the table's columns depend on it; open_map_file
  // reads the same flag later, so table and map agree on residue columns.
  param->report->structure_columns =
      KNTSO_any_structure(param->inputs, param->ninputs, param->in_format, param->f_format);
  param->report->table =
      param->table_name[0]
          ? KNTRP_table_open_all(KNTW_output_name(param->table_name),
                                 param->report->structure_columns, param->map, param->closures > 0,
                                 param->structure.plddt, param->invariant)
          : nullptr;
  param->report->summary = KNTRP_summary_alloc();
  param->report->key = KNTRP_key{0, 0, 0, 1, 0, nullptr, nullptr};
  // While events is null, KNTCF_count_exact adds to the summary directly instead of writing event
  // lines.
  param->report->events = nullptr;
  param->report->summary_out = stderr;
  if (param->summary_name[0])
    param->report->summary_out = KNTOL_open_output(KNTW_output_name(param->summary_name));
}

// The summary and the tally share one stream, so both are written before it is closed.
// param->map_tally must still exist here; torvex_terminate deletes it only after this call.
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

void torvex_initialize(param_t *param, int argc, char **argv) {
  char settings[KNTM_SETTINGS_LEN];
  set_default_behaviour(param);
  read_command_line(param, argc, argv);
  // Both refusals come before the folder and the result files are made, so a refused run leaves
  // nothing behind. They need the names that read_command_line has just set.
  KNTM_refuse_clashing_outputs(param);
  KNTM_refuse_outputs_in_use(param);
  KNTCLI_make_folder(param->outdir); /* once checked, before the first result file */
  settings2string(settings, param);
  settings2stderr(settings, param);
  searchManagers_init(param, settings);
  // The report has to exist before open_map_file, which takes structure_columns from it to choose
  // the map header's columns.
  if (param->traj_mode) KNTM_report_open(param);
  if (param->map) open_map_file(param);
  param->ws = KNTWS_alloc(param->memlen, param->max_crossings);
  // Starts the generator from the run's seed; KNTR_seed_configuration later replaces this for each
  // configuration unless workers is negative.
  KNTWS_seed(param->ws, param->seed);
}

void searchManagers_init(param_t *param, char *settingsString) {
  for (int i = 0; i < KNTM_NSEARCH; i++) {
    if (param->search_type[i] <= 0) continue;
    searchManager_t *sM = &param->search[i];
    sM->st_p = param->arc_start;
    sM->end_p = param->arc_end;
    sM->S = param->max_stride;
    std::string name = KNTM_result_file_name(param, sM->fout_prefix);
    // The longest name that fits in fout_name with its terminator has KNTM_FNAME_LEN - 1
    // characters. A longer one is refused here, so the snprintf below does not cut it.
    if (name.size() >= KNTM_FNAME_LEN) output_open_failed(name.c_str(), ENAMETOOLONG);
    sM->fout = KNTOL_open_output(KNTW_output_name(name.c_str()));
    snprintf(sM->fout_name, sizeof sM->fout_name, "%s", name.c_str());
    fprintf(sM->fout, "#%s\n", sM->fout_expl);
    fputs(settingsString, sM->fout);
    fprintf(sM->fout, "# index Adet_1 Adet_2\t start end length\n");
    check_written(sM->fout, sM->fout_name);
  }
}

void torvex_terminate(param_t *param) {
  // This test has to precede KNTM_report_close, which prints the tally itself when there is a
  // report and then sets param->report to null; tested afterwards, the tally would be printed
  // twice.
  if (param->map_tally && !param->report) KNTMAP_tally_write(stderr, *param->map_tally);
  KNTM_report_close(param);
  if (param->map_out) close_written(param->map_out, param->map_name);
  param->map_out = nullptr;
  delete param->map_tally;
  param->map_tally = nullptr;
  KNTWS_free(param->ws);
  param->ws = nullptr;
  if (param->fin) fclose(param->fin);
  param->fin = nullptr;
  if (param->f_prev_search && param->fin_prev_search) fclose(param->fin_prev_search);
  param->fin_prev_search = nullptr;
  for (int i = 0; i < KNTM_NSEARCH; i++) {
    // The same search_type test as in searchManagers_init picks the files that were opened. fout
    // is then cleared for every search, so a second call closes nothing again.
    if (param->search_type[i] > 0 && param->search[i].fout)
      close_written(param->search[i].fout, param->search[i].fout_name);
    param->search[i].fout = nullptr;
  }
}
