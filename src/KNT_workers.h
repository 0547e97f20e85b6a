/* KNT_workers: the configurations of one input file computed by several
 * worker processes (-j N), their output written in configuration order.
 *
 * Processes: this one writes; one reader process reads the input in order
 * and packs each configuration into a record; N workers take records as they
 * become free (dynamic hand-out) and send back the complete output of each
 * configuration, one text per output stream, and its error-stream text.
 * Finished results wait in a window of 4 N + 4 configurations at most, so
 * memory does not grow with the file. Processes, not threads: the library's
 * generator, hull service and identification workspace are process-wide.
 *
 * Faults end the run as a run without workers would, after every earlier
 * configuration's output is written in full: a reader or worker that stops
 * through failed() has its frame replayed on stderr and the process aborts;
 * one that exits with a status exits with it; one killed by a signal, and
 * SIGINT / SIGTERM to this process, end with a message on stderr (status 1,
 * or 128 + signal). No output of an unfinished configuration is written.
 *
 * A remote transport (MPI ranks) can stand in for some of the workers:
 * KNTW_remote below. */
#ifndef TORVEX_KNT_WORKERS_H
#define TORVEX_KNT_WORKERS_H

#include <cstdio>
#include <string>

#include "KNT_arc.h"

#define KNTW_STREAMS_TEXT "per-configuration"
#define KNTW_BAD_WORKERS "Option -j requires a number of workers (0: one per available core)."
#define KNTW_MAX_WORKERS 4096

struct KNTW_task {
  void *ctx;
  /* Reader process: reads configuration `index` (0, 1, ... in order) and
   * packs what a worker needs into *rec; false at the end of the input. */
  bool (*read)(void *ctx, long index, std::string *rec);
  /* Worker process: computes configuration `index`, writing output k to
   * outs[k] (and diagnostics to stderr). */
  void (*compute)(void *ctx, long index, const std::string &rec, FILE **outs);
  int n_outs;
  FILE **sinks; /* where output k goes, in this process; null: to consume */
  /* This process, in configuration order: output k whose sink is null. */
  void (*consume)(void *ctx, int k, const std::string &text);
  const char *program;           /* name for messages */
  const char *const *sink_names; /* names of the sinks for write failures, or null */
};

/* Workers that are not child processes (ranks of a message-passing run):
 * send hands a job frame to remote worker r; poll returns without waiting
 * whether a result frame arrived and from which worker; stop tells every
 * remote worker to end. Frames are the ones KNTW_serve consumes and
 * produces. */
struct KNTW_remote {
  void *ctx;
  int count;
  void (*send)(void *ctx, int r, const std::string &frame);
  bool (*poll)(void *ctx, int *r, std::string *frame);
  void (*stop)(void *ctx);
};

/* Number of workers for the -j value: 0 becomes one per available core; a
 * value outside 0 .. KNTW_MAX_WORKERS ends the program with KNTW_BAD_WORKERS
 * on stderr and exit status 1. */
int KNTW_workers_or_exit(int value);
int KNTW_cores(void);

/* Runs every configuration on `local` child workers plus the remote ones
 * (remote may be null), returns when all output is written; faults end the
 * process as described above. */
void KNTW_run(const KNTW_task *task, int local, const KNTW_remote *remote);

/* The remote side: a local child worker of `task` fed with the job frames
 * that recv returns (false: the run is over); each result frame goes back
 * through reply. */
void KNTW_serve(const KNTW_task *task, bool (*recv)(void *ctx, std::string *frame),
                void (*reply)(void *ctx, const std::string &frame), void *ctx);

/* Packing a chain record as read (coordinates bit for bit) and integers. */
void KNTW_put_arc(std::string *rec, const KNTarc *arc);
void KNTW_put_int(std::string *rec, long long v);
/* Read from *pos on, which advances; a damaged record ends in failed(). */
KNTarc *KNTW_get_arc(const std::string &rec, size_t *pos);
long long KNTW_get_int(const std::string &rec, size_t *pos);

#endif
