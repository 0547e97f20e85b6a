/* KNTM_settings: the settings line at the head of every result file, and its echo on stderr. */
#include "KNTM_settings.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "KNT_identify.h"
#include "KNT_workers.h"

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
  if (param->workers >= 0 && len > 0 && string[len - 1] == '\n')
    snprintf(string + len - 1, KNTM_SETTINGS_LEN - (len - 1), " \tstreams: %s\n",
             KNTW_STREAMS_TEXT);
  /* Not the number of threads either: the results do not depend on it. */
  const size_t at_streams = strlen(string);
  if (param->arc_streams && at_streams > 0 && string[at_streams - 1] == '\n')
    snprintf(string + at_streams - 1, KNTM_SETTINGS_LEN - (at_streams - 1), " \tarc streams\n");
  /* The default rule adds nothing, so default lines stay as they were. */
  const size_t end = strlen(string);
  if (param->name_rule == KNTID_NAME_SIMPLEST && end > 0 && string[end - 1] == '\n')
    snprintf(string + end - 1, KNTM_SETTINGS_LEN - (end - 1), " \tnames: simplest\n");
}

void settings2stderr(char *string, param_t *param) {
  fputs(string, stderr);
  fprintf(stderr, "Performing the following knot_searches:\n");
  for (int i = 0; i < KNTM_NSEARCH; i++) {
    if (param->search_type[i] <= 0) continue;
    fprintf(stderr, "%s\n", param->search[i].fout_expl);
    fprintf(stderr, "file prefix: %s_ \n\n", param->search[i].fout_prefix);
  }
}
