/* KNTM_interrupt: result files cut back to whole configurations on SIGINT or SIGTERM. */
#include "KNTM_interrupt.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const int kMaxFiles = KNTM_NSEARCH + 2; /* the result files, the table, the map */

/* What the handler reads: only values set before it can run, and
 * sig_atomic_t counters. */
struct interrupt_state {
  int fds[kMaxFiles];
  off_t marks[kMaxFiles];
  int nfds;
  volatile sig_atomic_t done;
  const char *program;
  char int_name[48], term_name[48];
  pid_t owner; /* forked helpers (the --map workers) inherit the handler */
};
interrupt_state g_state;

void put(const char *s) {
  const size_t n = strlen(s);
  if (write(STDERR_FILENO, s, n) < 0) return;
}

void put_number(long v) {
  char buf[24];
  int i = sizeof buf - 1;
  buf[i] = '\0';
  const bool neg = v < 0;
  unsigned long u = neg ? (unsigned long)(-v) : (unsigned long)v;
  do {
    buf[--i] = (char)('0' + u % 10);
    u /= 10;
  } while (u && i > 1);
  if (neg) buf[--i] = '-';
  put(buf + i);
}

void on_signal(int sig) {
  if (getpid() != g_state.owner) _exit(128 + sig); /* the run's own process speaks */
  for (int i = 0; i < g_state.nfds; i++)
    if (ftruncate(g_state.fds[i], g_state.marks[i]) != 0) continue;
  put(g_state.program);
  put(": stopped by signal ");
  put_number(sig);
  put(" (");
  put(sig == SIGINT ? g_state.int_name : g_state.term_name);
  if (g_state.done > 0) {
    put("); the output holds configurations 0 to ");
    put_number((long)g_state.done - 1);
    put(", each complete.\n");
  } else {
    put("); the output holds no configuration.\n");
  }
  _exit(128 + sig);
}

/* Regular files only: a device or a pipe cannot be cut back. */
void watch(FILE *fp) {
  if (!fp || g_state.nfds >= kMaxFiles) return;
  fflush(fp); /* the offset is then the end of what was written */
  struct stat st;
  const int fd = fileno(fp);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  g_state.fds[g_state.nfds] = fd;
  g_state.marks[g_state.nfds] = lseek(fd, 0, SEEK_CUR);
  g_state.nfds++;
}

} // namespace

KNTM_interrupt_guard::KNTM_interrupt_guard(const param_t *param) : param_(param) {
  g_state.nfds = 0;
  g_state.done = 0;
  g_state.owner = getpid();
  g_state.program = param->workers_name ? param->workers_name : program_invocation_short_name;
  snprintf(g_state.int_name, sizeof g_state.int_name, "%s", strsignal(SIGINT));
  snprintf(g_state.term_name, sizeof g_state.term_name, "%s", strsignal(SIGTERM));
  begin();
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, &old_int_);
  sigaction(SIGTERM, &sa, &old_term_);
}

KNTM_interrupt_guard::~KNTM_interrupt_guard() {
  sigaction(SIGINT, &old_int_, nullptr);
  sigaction(SIGTERM, &old_term_, nullptr);
}

/* The handler must see the marks and the count of configurations done of
 * one moment, never a mix: the signals wait while both change. */
void KNTM_interrupt_guard::mark(long done) {
  sigset_t stop, old;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  sigprocmask(SIG_BLOCK, &stop, &old);
  g_state.nfds = 0;
  for (int i = 0; i < KNTM_NSEARCH; i++)
    if (param_->search_type[i] > 0) watch(param_->search[i].fout);
  if (param_->report) watch(param_->report->table);
  watch(param_->map_out);
  if (done >= 0) g_state.done = (sig_atomic_t)done;
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void KNTM_interrupt_guard::begin(void) { mark(-1); }

/* The marks move to the end of the configuration just completed: cut back
 * to where it began, it would be counted but gone. */
void KNTM_interrupt_guard::complete(long done) { mark(done); }
