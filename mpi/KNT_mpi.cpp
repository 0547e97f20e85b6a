/* KNT_mpi: the ranks of a message-passing run for KNT_workers (the *_mpi
 * programs). Rank 0 reads, hands out jobs and writes; every rank computes on
 * one child worker. The library starts only after the child processes are
 * forked, so no process forks while it runs. */
#include <fcntl.h>
#include <mpi.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "KNT_workers.h"

namespace {

const int kTagJob = 1;
const int kTagResult = 2;
const int kTagStop = 3;

/* Before the library starts, the rank is known only from the launcher. */
int launcher_rank() {
  for (const char *name : {"OMPI_COMM_WORLD_RANK", "PMIX_RANK", "PMI_RANK", "SLURM_PROCID"}) {
    const char *v = getenv(name);
    if (v && *v) return atoi(v);
  }
  return 0;
}

/* The other ranks run the same command line: their messages and output
 * would repeat rank 0's, so they go nowhere. */
__attribute__((constructor)) void quiet_other_ranks() {
  if (launcher_rank() == 0) return;
  int null = open("/dev/null", O_WRONLY);
  if (null < 0) return;
  dup2(null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
  close(null);
}

struct mpi_state {
  bool started = false;
  bool stopped = false;
  int size = 1;
};

mpi_state &state() {
  static mpi_state s;
  return s;
}

int start() {
  mpi_state &s = state();
  if (s.started) return s.size;
  MPI_Init(nullptr, nullptr);
  s.started = true;
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &s.size);
  if (rank != launcher_rank()) {
    fprintf(stderr, "rank %d: the launcher's environment names rank %d\n", rank, launcher_rank());
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
  return s.size;
}

void stop() {
  mpi_state &s = state();
  if (!s.started || s.stopped) return;
  s.stopped = true;
  if (launcher_rank() == 0)
    for (int r = 1; r < s.size; r++) MPI_Send(nullptr, 0, MPI_BYTE, r, kTagStop, MPI_COMM_WORLD);
  MPI_Finalize();
  /* A run stopped by failed() ends in abort(): with its frame, as without
   * MPI, not with the library's backtrace. */
  signal(SIGABRT, SIG_DFL);
}

void send(int rank, const std::string &frame) {
  MPI_Send(frame.data(), (int)frame.size(), MPI_BYTE, rank, kTagJob, MPI_COMM_WORLD);
}

void receive(const MPI_Status &st, std::string *frame) {
  int n = 0;
  MPI_Get_count(&st, MPI_BYTE, &n);
  frame->resize((size_t)n);
  MPI_Recv(n ? &(*frame)[0] : nullptr, n, MPI_BYTE, st.MPI_SOURCE, st.MPI_TAG, MPI_COMM_WORLD,
           MPI_STATUS_IGNORE);
}

bool poll(int *rank, std::string *frame) {
  int flag = 0;
  MPI_Status st;
  MPI_Iprobe(MPI_ANY_SOURCE, kTagResult, MPI_COMM_WORLD, &flag, &st);
  if (!flag) return false;
  receive(st, frame);
  *rank = st.MPI_SOURCE;
  return true;
}

bool recv(std::string *frame) {
  MPI_Status st;
  MPI_Probe(0, MPI_ANY_TAG, MPI_COMM_WORLD, &st);
  receive(st, frame);
  return st.MPI_TAG == kTagJob;
}

void reply(const std::string &frame) {
  MPI_Send(frame.data(), (int)frame.size(), MPI_BYTE, 0, kTagResult, MPI_COMM_WORLD);
}

} // namespace

const KNTW_cluster *KNTW_get_cluster(void) {
  static const KNTW_cluster cluster = {launcher_rank(), start, stop, send, poll, recv, reply};
  return &cluster;
}
