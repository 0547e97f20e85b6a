/* KNT_workers: reader, workers and the in-order writer of a -j run. */
#include "KNT_workers.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "KNT_main.h"
#include "messages.h"
#include "my_memory.h"

namespace {

/* ---- frames: native integers and length-prefixed texts --------------- */

const uint64_t kEndOfInput = ~0ull; /* reader's last frame */

void put_u64(std::string *s, uint64_t v) { s->append(reinterpret_cast<const char *>(&v), 8); }

void put_text(std::string *s, const std::string &t) {
  put_u64(s, t.size());
  s->append(t);
}

bool get_u64(const std::string &s, size_t *pos, uint64_t *v) {
  if (s.size() < *pos + 8) return false;
  memcpy(v, s.data() + *pos, 8);
  *pos += 8;
  return true;
}

bool get_text(const std::string &s, size_t *pos, std::string *t) {
  uint64_t n;
  if (!get_u64(s, pos, &n) || s.size() - *pos < n) return false;
  t->assign(s, *pos, n);
  *pos += n;
  return true;
}

/* ---- whole writes and reads on descriptors --------------------------- */

bool write_all(int fd, const void *data, size_t n) {
  const char *p = static_cast<const char *>(data);
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= (size_t)w;
  }
  return true;
}

/* false at end of file or on error before n bytes. */
bool read_all(int fd, void *data, size_t n) {
  char *p = static_cast<char *>(data);
  while (n > 0) {
    ssize_t r = read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= (size_t)r;
  }
  return true;
}

/* A frame on a pipe: its length, then its bytes. */
bool send_frame(int fd, const std::string &frame) {
  uint64_t n = frame.size();
  return write_all(fd, &n, 8) && write_all(fd, frame.data(), frame.size());
}

bool recv_frame(int fd, std::string *frame) {
  uint64_t n;
  if (!read_all(fd, &n, 8)) return false;
  frame->resize(n);
  return n == 0 || read_all(fd, &(*frame)[0], n);
}

/* ---- the error stream of a child, kept in memory --------------------- */

/* An anonymous file the child's stderr points at; the parent keeps its own
 * descriptor, so what a child wrote before dying can still be read. */
int make_err_file() {
  int fd = memfd_create("torvex-stderr", MFD_CLOEXEC);
  if (fd < 0) failed("workers: cannot create an error buffer");
  return fd;
}

std::string peek_err_file(int fd) {
  struct stat st;
  std::string text;
  if (fstat(fd, &st) != 0 || st.st_size <= 0) return text;
  text.resize((size_t)st.st_size);
  ssize_t r = pread(fd, &text[0], text.size(), 0);
  text.resize(r > 0 ? (size_t)r : 0);
  return text;
}

/* In the child, after one configuration: its error text, buffer emptied. */
std::string take_err_file() {
  fflush(stderr);
  std::string text = peek_err_file(STDERR_FILENO);
  if (ftruncate(STDERR_FILENO, 0) != 0) {}
  lseek(STDERR_FILENO, 0, SEEK_SET);
  return text;
}

/* ---- child processes -------------------------------------------------- */

/* Parent-side descriptors of every child so far: a new child closes them,
 * so that a pipe reaches end of file as soon as its own child is gone. */
std::vector<int> g_parent_fds;

void child_setup(int err_fd) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  for (int fd : g_parent_fds) close(fd);
  dup2(err_fd, STDERR_FILENO);
  close(err_fd);
  signal(SIGINT, SIG_IGN); /* the parent decides; it ends its children */
  signal(SIGTERM, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
}

struct child {
  pid_t pid = -1;
  int to = -1;   /* jobs, parent writes */
  int from = -1; /* results, parent reads */
  int err = -1;  /* the child's stderr */
};

/* Forks a child that runs body(in, out) and ends with _exit(0): no stdio
 * buffer inherited from the parent is flushed twice. */
template <class Body>
child spawn(Body body) {
  int down[2], up[2];
  if (pipe(down) != 0 || pipe(up) != 0) failed("workers: cannot create a pipe");
  child c;
  c.err = make_err_file();
  fflush(nullptr);
  c.pid = fork();
  if (c.pid < 0) failed("workers: cannot start a process");
  if (c.pid == 0) {
    close(down[1]);
    close(up[0]);
    child_setup(c.err);
    /* A refusal ends the child as it ends a program: framed, status 1. */
    try {
      body(down[0], up[1]);
    } catch (const torvex::Error &e) {
      KNTMAIN_refused(e);
    } catch (const torvex::Exit &e) {
      exit(e.status);
    }
    fflush(nullptr);
    _exit(0);
  }
  close(down[0]);
  close(up[1]);
  c.to = down[1];
  c.from = up[0];
  g_parent_fds.insert(g_parent_fds.end(), {c.to, c.from, c.err});
  return c;
}

/* Reader body: one frame per configuration (index, record, error text),
 * then the end frame. A failure inside read ends the process there. */
void reader_body(const KNTW_task *task, int out) {
  std::string rec, frame;
  for (long index = 0;; index++) {
    rec.clear();
    bool more = task->read(task->ctx, index, &rec);
    frame.clear();
    if (!more) { /* with what the reader said at the end (an empty input, say) */
      put_u64(&frame, kEndOfInput);
      put_text(&frame, take_err_file());
      send_frame(out, frame);
      return;
    }
    put_u64(&frame, (uint64_t)index);
    put_text(&frame, rec);
    put_text(&frame, take_err_file());
    if (!send_frame(out, frame)) return;
  }
}

/* One job frame (index, record) computed into one result frame (index, the
 * texts of every output, error text). */
std::string compute_one(const KNTW_task *task, const std::string &job) {
  size_t pos = 0;
  uint64_t index;
  std::string rec;
  if (!get_u64(job, &pos, &index) || !get_text(job, &pos, &rec)) failed("workers: damaged job");
  std::vector<char *> bufs(task->n_outs, nullptr);
  std::vector<size_t> sizes(task->n_outs, 0);
  std::vector<FILE *> outs(task->n_outs, nullptr);
  for (int k = 0; k < task->n_outs; k++) {
    outs[k] = open_memstream(&bufs[k], &sizes[k]);
    if (!outs[k]) failed("workers: cannot buffer a result");
  }
  task->compute(task->ctx, (long)index, rec, outs.data());
  std::string result;
  put_u64(&result, index);
  for (int k = 0; k < task->n_outs; k++) {
    fclose(outs[k]);
    put_text(&result, std::string(bufs[k], sizes[k]));
    free(bufs[k]);
  }
  put_text(&result, take_err_file());
  return result;
}

void worker_body(const KNTW_task *task, int in, int out) {
  std::string job;
  while (recv_frame(in, &job))
    if (!send_frame(out, compute_one(task, job))) return;
}

/* ---- the writer ------------------------------------------------------- */

volatile sig_atomic_t g_stop_signal = 0;

void on_stop_signal(int sig) { g_stop_signal = sig; }

struct result {
  std::vector<std::string> outs;
  std::string err;
};

/* How a run stops early: at configuration `index`, with the error text to
 * replay and the end status of the process that failed. */
struct stop_reason {
  long index = -1;
  std::string err;
  int status = 0;      /* waitpid status */
  bool reader = false; /* the reader failed, not a worker */
};

/* A cluster's rank-0 side seen as a set of remote workers 0 .. count-1
 * (rank r + 1). */
struct remote_set {
  const KNTW_cluster *cl;
  int count;
  void send(int r, const std::string &frame) const { cl->send(r + 1, frame); }
  bool poll(int *r, std::string *frame) const {
    int rank;
    if (!cl->poll(&rank, frame)) return false;
    *r = rank - 1;
    return true;
  }
  void stop() const { cl->stop(); }
};

struct slot {
  bool remote = false;
  int rank = -1; /* remote worker number */
  child proc;
  bool busy = false;
  bool dead = false;
  long index = -1;
  std::string reader_err; /* the reader's text for the job in hand */
};

class writer {
 public:
  writer(const KNTW_task *task, const KNTW_cluster *cl) : task_(task), cl_(cl) {}

  void run(int local) {
    reader_ = spawn([this](int in, int out) {
      close(in);
      reader_body(task_, out);
    });
    /* Without ranks, workers start as configurations come (so never more
     * than there are); the message-passing library starts after every
     * fork, so with ranks they all start now. */
    local_ = local;
    if (cl_)
      while ((int)slots_.size() < local_) add_worker();
    /* The message-passing library starts after every fork. */
    if (cl_) {
      remote_store_ = remote_set{cl_, cl_->start() - 1};
      remote_ = &remote_store_;
    }
    if (remote_)
      for (int r = 0; r < remote_->count; r++) {
        slot s;
        s.remote = true;
        s.rank = r;
        slots_.push_back(s);
      }
    window_ = 4 * ((long)local_ + (remote_ ? remote_->count : 0)) + 4;
    loop();
    finish();
  }

 private:
  const KNTW_task *task_;
  const KNTW_cluster *cl_;
  remote_set remote_store_{nullptr, 0};
  const remote_set *remote_ = nullptr;
  child reader_;
  bool reader_done_ = false;
  std::string reader_tail_; /* the reader's stderr after the last configuration */
  std::vector<slot> slots_;
  int local_ = 0; /* local workers wanted; slots_ holds those started */
  bool have_job_ = false;
  std::string job_frame_; /* the reader's next frame, taken before a worker starts for it */
  std::map<long, result> done_;
  long next_job_ = 0, next_write_ = 0, window_ = 8;
  stop_reason stop_;

  bool stopping() const { return stop_.index >= 0; }

  void fail_at(long index, const std::string &err, int status, bool reader = false) {
    if (stopping() && stop_.index <= index) return;
    stop_.index = index;
    stop_.err = err;
    stop_.status = status;
    stop_.reader = reader;
  }

  int reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return status;
  }

  void add_worker() {
    slot s;
    s.proc = spawn([this](int in, int out) { worker_body(task_, in, out); });
    slots_.push_back(s);
  }

  int local_started() const {
    int n = 0;
    for (const slot &s : slots_) n += !s.remote;
    return n;
  }

  /* The reader's next frame, kept until a slot takes it; false when the
   * reader has ended (then reader_done_ is set) or, unless block, has not
   * sent it yet: results keep being written while input comes slowly. */
  bool job_waiting(bool block) {
    if (have_job_) return true;
    if (reader_done_) return false;
    if (!block) {
      pollfd p = {reader_.from, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) return false;
    }
    size_t pos = 0;
    uint64_t index;
    if (!recv_frame(reader_.from, &job_frame_) || !get_u64(job_frame_, &pos, &index)) {
      reader_done_ = true;
      int status = reap(reader_.pid);
      reader_.pid = -1;
      fail_at(next_job_, peek_err_file(reader_.err), status, true);
      return false;
    }
    if (index == kEndOfInput) {
      reader_done_ = true;
      if (!get_text(job_frame_, &pos, &reader_tail_)) reader_tail_.clear();
      return false;
    }
    have_job_ = true;
    return true;
  }

  /* Next configuration from the reader into an idle slot. */
  bool hand_out(slot *s) {
    if (!job_waiting(!any_busy())) return false;
    have_job_ = false;
    const std::string frame = std::move(job_frame_);
    size_t pos = 0;
    uint64_t index = 0;
    get_u64(frame, &pos, &index); /* read once already by job_waiting */
    std::string rec, rerr;
    if (!get_text(frame, &pos, &rec) || !get_text(frame, &pos, &rerr))
      failed("workers: damaged record");
    std::string job;
    put_u64(&job, index);
    put_text(&job, rec);
    s->busy = true;
    s->index = (long)index;
    s->reader_err = rerr;
    next_job_++;
    if (s->remote) {
      remote_->send(s->rank, job);
    } else if (!send_frame(s->proc.to, job)) {
      worker_died(s);
    }
    return true;
  }

  void worker_died(slot *s) {
    int status = reap(s->proc.pid);
    s->proc.pid = -1;
    s->dead = true;
    s->busy = false;
    fail_at(s->index, s->reader_err + peek_err_file(s->proc.err), status);
  }

  /* A result frame of slot s; for a remote worker it may instead report
   * that its worker died (index, status, error text). */
  void take_result(slot *s, const std::string &frame) {
    size_t pos = 0;
    uint64_t index;
    if (!get_u64(frame, &pos, &index)) failed("workers: damaged result");
    if (s->remote && index == kEndOfInput) {
      uint64_t status = 0;
      std::string err;
      get_u64(frame, &pos, &status);
      get_text(frame, &pos, &err);
      s->dead = true;
      s->busy = false;
      fail_at(s->index, s->reader_err + err, (int)status);
      return;
    }
    result r;
    r.outs.resize(task_->n_outs);
    for (auto &o : r.outs)
      if (!get_text(frame, &pos, &o)) failed("workers: damaged result");
    std::string werr;
    if (!get_text(frame, &pos, &werr)) failed("workers: damaged result");
    r.err = s->reader_err + werr;
    s->busy = false;
    if (!stopping() || (long)index < stop_.index) done_[(long)index] = std::move(r);
  }

  void write_ready() {
    for (auto it = done_.begin(); it != done_.end() && it->first == next_write_;
         it = done_.erase(it)) {
      if (stopping() && it->first >= stop_.index) break;
      fputs(it->second.err.c_str(), stderr);
      fflush(stderr);
      for (int k = 0; k < task_->n_outs; k++) {
        FILE *f = task_->sinks[k];
        if (!f) {
          task_->consume(task_->ctx, k, it->second.outs[k]);
          continue;
        }
        if (fwrite(it->second.outs[k].data(), 1, it->second.outs[k].size(), f) !=
                it->second.outs[k].size() ||
            fflush(f) != 0) {
          const int err = errno;
          if (task_->sink_names && task_->sink_names[k])
            fprintf(stderr, "%s: could not write %s: %s (results of configuration %ld).\n",
                    task_->program, task_->sink_names[k], strerror(err), it->first);
          else
            fprintf(stderr, "%s: cannot write the results of configuration %ld.\n", task_->program,
                    it->first);
          end_children();
          exit(1);
        }
      }
      next_write_++;
    }
  }

  /* A configuration from the reader would be handed out now. */
  bool wants_job() const {
    if (have_job_ || reader_done_ || stopping() || next_job_ - next_write_ >= window_) return false;
    if (local_started() < local_) return true;
    for (const slot &s : slots_)
      if (!s.busy && !s.dead) return true;
    return false;
  }

  bool any_busy() const {
    for (const slot &s : slots_)
      if (s.busy) return true;
    return false;
  }

  /* After a failure at stop_.index, work on later configurations is moot. */
  void drop_later_jobs() {
    for (slot &s : slots_) {
      if (!s.busy || s.index < stop_.index || s.remote) continue;
      kill(s.proc.pid, SIGKILL);
      reap(s.proc.pid);
      s.proc.pid = -1;
      s.busy = false;
      s.dead = true;
    }
  }

  void loop() {
    std::vector<pollfd> fds;
    std::vector<slot *> who;
    for (;;) {
      if (g_stop_signal) interrupted();
      /* What is done goes out before any wait for the reader: with every
       * worker idle the next hand-out blocks on input, which a pipe may
       * keep open for long. */
      write_ready();
      for (slot &s : slots_) {
        if (s.busy || s.dead || reader_done_ || stopping()) continue;
        if (next_job_ - next_write_ >= window_) break;
        if (!hand_out(&s)) break;
      }
      /* Every started worker is busy and a configuration waits: one more. */
      while (local_started() < local_ && !stopping() && next_job_ - next_write_ < window_ &&
             job_waiting(!any_busy())) {
        add_worker();
        hand_out(&slots_.back());
      }
      if (stopping()) drop_later_jobs();
      write_ready();
      if (!any_busy()) {
        if (reader_done_ || stopping()) return;
        bool idle = false;
        for (const slot &s : slots_) idle = idle || !s.dead;
        if (!idle) return;
        /* The window was full when jobs were handed out and writing has
         * just emptied it: hand out again, never wait with nothing out. */
        continue;
      }
      fds.clear();
      who.clear();
      for (slot &s : slots_) {
        if (!s.busy || s.remote) continue;
        fds.push_back({s.proc.from, POLLIN, 0});
        who.push_back(&s);
      }
      /* Also wake for the next configuration when a worker could take it. */
      if (wants_job()) {
        fds.push_back({reader_.from, POLLIN, 0});
        who.push_back(nullptr);
      }
      /* Remote results are polled between short waits. */
      int wait_ms = remote_ ? 2 : -1;
      int n = poll(fds.data(), fds.size(), wait_ms);
      if (n < 0 && errno != EINTR) failed("workers: poll failed");
      for (size_t i = 0; n > 0 && i < fds.size(); i++) {
        if (!who[i] || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        std::string frame;
        if (recv_frame(who[i]->proc.from, &frame))
          take_result(who[i], frame);
        else
          worker_died(who[i]);
      }
      if (remote_) {
        int r;
        std::string frame;
        while (remote_->poll(&r, &frame))
          for (slot &s : slots_)
            if (s.remote && s.rank == r) take_result(&s, frame);
      }
    }
  }

  /* Remote workers finish the job in hand before the ranks end: a rank
   * cannot end while its answer is unread. */
  void drain_remote() {
    for (;;) {
      bool busy = false;
      for (const slot &s : slots_) busy = busy || (s.remote && s.busy);
      if (!busy) return;
      int r;
      std::string frame;
      if (!remote_->poll(&r, &frame)) {
        usleep(2000);
        continue;
      }
      for (slot &s : slots_)
        if (s.remote && s.rank == r) s.busy = false;
    }
  }

  /* interrupted: the ranks are left to the launcher, which ends them. */
  void end_children(bool interrupted = false) {
    for (slot &s : slots_) {
      if (s.remote || s.proc.pid < 0) continue;
      kill(s.proc.pid, SIGKILL);
      reap(s.proc.pid);
      s.proc.pid = -1;
    }
    if (reader_.pid > 0) {
      kill(reader_.pid, SIGKILL);
      reap(reader_.pid);
      reader_.pid = -1;
    }
    if (remote_ && !interrupted) {
      drain_remote();
      remote_->stop();
    }
  }

  [[noreturn]] void interrupted() {
    const int sig = g_stop_signal;
    end_children(true);
    fprintf(stderr,
            "%s: stopped by signal %d (%s); the output holds configurations 0 to %ld, each "
            "complete.\n",
            task_->program, sig, strsignal(sig), next_write_ - 1);
    fflush(nullptr);
    _exit(128 + sig);
  }

  void finish() {
    write_ready();
    if (!stopping()) {
      fputs(reader_tail_.c_str(), stderr);
      /* Workers end at the end of their job pipe. */
      for (slot &s : slots_) {
        if (s.remote || s.proc.pid < 0) continue;
        close(s.proc.to);
        reap(s.proc.pid);
        s.proc.pid = -1;
      }
      if (reader_.pid > 0) reap(reader_.pid);
      reader_.pid = -1;
      if (remote_) remote_->stop();
      return;
    }
    end_children();
    fputs(stop_.err.c_str(), stderr);
    fflush(nullptr);
    const int st = stop_.status;
    if (WIFEXITED(st) && WEXITSTATUS(st) != 0) _exit(WEXITSTATUS(st)); /* flushed above */
    fprintf(stderr,
            "%s: the %s configuration %ld ended (%s) before finishing it; the output holds "
            "configurations 0 to %ld, each complete.\n",
            task_->program, stop_.reader ? "reader reading" : "worker computing", stop_.index,
            WIFSIGNALED(st) ? strsignal(WTERMSIG(st)) : "without its result", stop_.index - 1);
    exit(1);
  }
};

} // namespace

int KNTW_cores(void) {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? (int)n : 1;
}

int KNTW_workers_or_exit(int value) {
  if (value < 0 || value > KNTW_MAX_WORKERS) {
    fprintf(stderr, "%s\n", KNTW_BAD_WORKERS);
    program_exit(1);
  }
  return value == 0 ? KNTW_cores() : value;
}

namespace {

/* A rank other than 0: one child worker fed with the jobs of rank 0. */
void serve(const KNTW_task *task, const KNTW_cluster *cl) {
  signal(SIGPIPE, SIG_IGN);
  child c = spawn([task](int in, int out) { worker_body(task, in, out); });
  cl->start();
  std::string job, frame;
  bool alive = true;
  while (cl->recv(&job)) {
    if (alive && send_frame(c.to, job) && recv_frame(c.from, &frame)) {
      cl->reply(frame);
      continue;
    }
    /* The child died on this job: report how, with what it wrote. */
    int status = 0;
    if (alive)
      while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {}
    alive = false;
    frame.clear();
    put_u64(&frame, kEndOfInput);
    put_u64(&frame, (uint64_t)status);
    put_text(&frame, peek_err_file(c.err));
    cl->reply(frame);
  }
  if (alive) {
    close(c.to);
    while (waitpid(c.pid, nullptr, 0) < 0 && errno == EINTR) {}
  }
  cl->stop();
}

} // namespace

/* Programs without a message-passing library: no cluster. */
__attribute__((weak)) const KNTW_cluster *KNTW_get_cluster(void) { return nullptr; }

bool KNTW_writes_output(void) {
  const KNTW_cluster *cl = KNTW_get_cluster();
  return !cl || cl->rank == 0;
}

const char *KNTW_output_name(const char *name) { return KNTW_writes_output() ? name : "/dev/null"; }

int KNTW_default_workers(void) { return KNTW_get_cluster() ? 1 : -1; }

void KNTW_run(const KNTW_task *task, int local) {
  const KNTW_cluster *cl = KNTW_get_cluster();
  if (cl && cl->rank != 0) {
    serve(task, cl);
    return;
  }
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN); /* a dead worker's pipe is seen as such */
  writer w(task, cl);
  w.run(local);
}

/* ---- records ------------------------------------------------------------ */

void KNTW_put_int(std::string *rec, long long v) { put_u64(rec, (uint64_t)v); }

long long KNTW_get_int(const std::string &rec, size_t *pos) {
  uint64_t v;
  if (!get_u64(rec, pos, &v)) failed("workers: damaged record");
  return (long long)v;
}

void KNTW_put_arc(std::string *rec, const KNTarc *arc) {
  /* The scalar fields as they are; arrays and links follow or are dropped
   * (the knot-type memo is rebuilt on demand). */
  KNTarc head = *arc;
  head.coord = nullptr;
  head.index = nullptr;
  head.kntmatrix = nullptr;
  head.next = nullptr;
  rec->append(reinterpret_cast<const char *>(&head), sizeof head);
  for (int i = 0; i < arc->len; i++) rec->append(reinterpret_cast<const char *>(arc->coord[i]), 24);
  rec->append(reinterpret_cast<const char *>(arc->index), sizeof(int) * (size_t)arc->len);
}

KNTarc *KNTW_get_arc(const std::string &rec, size_t *pos) {
  KNTarc head;
  if (rec.size() < *pos + sizeof head) failed("workers: damaged record");
  memcpy(&head, rec.data() + *pos, sizeof head);
  *pos += sizeof head;
  const size_t need = (size_t)head.len * (24 + sizeof(int));
  if (head.len < 0 || rec.size() - *pos < need) failed("workers: damaged record");
  KNTarc *arc = KNTinit_ptr();
  const short is_alloc = arc->is_alloc;
  *arc = head;
  arc->is_alloc = is_alloc;
  arc->coord = d2t(head.len, 3);
  arc->index = i1t(head.len);
  for (int i = 0; i < head.len; i++) {
    memcpy(arc->coord[i], rec.data() + *pos, 24);
    *pos += 24;
  }
  memcpy(arc->index, rec.data() + *pos, sizeof(int) * (size_t)head.len);
  *pos += sizeof(int) * (size_t)head.len;
  return arc;
}
