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
 * In a message-passing run the other ranks' workers join in (KNTW_cluster). */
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

/* The ranks of a message-passing run. The *_mpi programs link in a
 * definition of KNTW_get_cluster (KNT_mpi); the others have none (null).
 * rank comes from the launcher's environment, since files are opened before
 * the message-passing library starts: start runs after this rank's child
 * processes are forked and returns the number of ranks; stop ends the
 * library (rank 0 first tells every other rank to end). Rank 0 sends job
 * frames with send and takes result frames with poll (without waiting);
 * the other ranks take jobs with recv (false: the run is over) and answer
 * with reply. */
struct KNTW_cluster {
  int rank;
  int (*start)(void);
  void (*stop)(void);
  void (*send)(int rank, const std::string &frame);
  bool (*poll)(int *rank, std::string *frame);
  bool (*recv)(std::string *frame);
  void (*reply)(const std::string &frame);
};
const KNTW_cluster *KNTW_get_cluster(void);
/* False on ranks other than 0, which must not create or write output:
 * KNTW_output_name gives them /dev/null for every output file name. */
bool KNTW_writes_output(void);
const char *KNTW_output_name(const char *name);
/* The -j value in force without -j: -1 (one stream, no workers), or 1 in
 * the message-passing programs, which always use per-configuration streams. */
int KNTW_default_workers(void);

/* Number of workers for the -j value: 0 becomes one per available core; a
 * value outside 0 .. KNTW_MAX_WORKERS ends the program with KNTW_BAD_WORKERS
 * on stderr and exit status 1. */
int KNTW_workers_or_exit(int value);
int KNTW_cores(void);

/* Runs every configuration on `local` child workers (plus one worker on
 * each other rank of a message-passing run), returns when all output is
 * written; faults end the process as described above. On a rank other than
 * 0 it serves jobs on one child worker until rank 0 ends the run, and
 * returns then. */
void KNTW_run(const KNTW_task *task, int local);

/* Packing a chain record as read (coordinates bit for bit) and integers. */
void KNTW_put_arc(std::string *rec, const KNTarc *arc);
void KNTW_put_int(std::string *rec, long long v);
/* Read from *pos on, which advances; a damaged record ends in failed(). */
KNTarc *KNTW_get_arc(const std::string &rec, size_t *pos);
long long KNTW_get_int(const std::string &rec, size_t *pos);

#endif
