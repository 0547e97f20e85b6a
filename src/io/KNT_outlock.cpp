/* KNT_outlock: output files opened for writing under an fcntl write lock. */
#include "KNT_outlock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "messages.h"

namespace {

// Opens output files under an fcntl write lock and turns a held lock into a message and an exit.
// KNTOL_open locks before it empties, so a refused run leaves the contents alone, while
// KNTOL_holder only asks with F_GETLK. Between the functions a pid of 0 means no known holder, -1
// a holder that cannot be told, and a positive value the process.
struct flock whole_file(short type) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0; /* to the end, however far it grows */
  return fl;
}

/* The holder of a lock that would block a write lock on fd, else 0. */
pid_t lock_holder(int fd) {
  struct flock fl = whole_file(F_WRLCK);
  // F_GETLK overwrites fl with a conflicting lock, or sets l_type to F_UNLCK; this process's own
  // locks never conflict.
  if (fcntl(fd, F_GETLK, &fl) != 0 || fl.l_type == F_UNLCK) return 0;
  return fl.l_pid > 0 ? fl.l_pid : 0;
}

} // namespace

FILE *KNTOL_open(const char *name, pid_t *holder) {
  *holder = 0;
  const int fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    struct flock fl = whole_file(F_WRLCK);
    if (fcntl(fd, F_SETLK, &fl) != 0) {
      // Saved because the query and close may change errno; the query comes first as it needs fd
      // open.
      const int err = errno;
      if (err == EACCES || err == EAGAIN) *holder = lock_holder(fd);
      close(fd);
      if (err == EACCES || err == EAGAIN) {
        if (*holder == 0) *holder = -1; /* released meanwhile */
        errno = EAGAIN;
      } else {
        errno = err;
      }
      return nullptr;
    }
    if (ftruncate(fd, 0) != 0) {
      const int err = errno;
      close(fd);
      errno = err;
      return nullptr;
    }
  }
  FILE *fp = fdopen(fd, "w");
  if (!fp) {
    const int err = errno;
    close(fd);
    errno = err;
  }
  return fp;
}

pid_t KNTOL_holder(const char *name) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer.
  const int fd = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  struct stat st;
  pid_t pid = 0;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) pid = lock_holder(fd);
  // Closing drops every fcntl lock this process has on the file, so ask before opening it for
  // output.
  close(fd);
  return pid;
}

namespace {

std::string run_named(pid_t pid) {
  return pid > 0 ? "another run (process " + std::to_string(pid) + ")" : "another run";
}

[[noreturn]] void refuse_held(const std::string &files, bool several, pid_t pid) {
  fflush(stdout);
  fprintf(stderr,
          "Output file%s %s %s being written by %s: two runs writing one file would mix their "
          "lines. Wait for it to end, or give another --outdir or file name.\n",
          several ? "s" : "", files.c_str(), several ? "are" : "is", run_named(pid).c_str());
  fflush(stderr);
  program_exit(1);
}

} // namespace

FILE *KNTOL_open_output(const char *name) {
  pid_t holder = 0;
  errno = 0;
  FILE *fp = KNTOL_open(name, &holder);
  if (fp) return fp;
  if (holder != 0) KNTOL_refuse_held(name, holder);
  output_open_failed(name, errno);
}

void KNTOL_refuse_held(const char *name, pid_t pid) { refuse_held(name, false, pid); }

void KNTOL_refuse_in_use(const std::vector<std::string> &names) {
  std::string held;
  int count = 0;
  pid_t pid = 0;
  for (const std::string &name : names) {
    const pid_t p = KNTOL_holder(name.c_str());
    if (p == 0) continue;
    held += (count++ ? ", " : "") + name;
    // The first holder found is the one named: with b held by 7 and c by 9, the message lists "b,
    // c" and process 7.
    if (pid == 0) pid = p;
  }
  if (count > 0) refuse_held(held, count > 1, pid);
}
