/* KNT_parallel: the one way the core computes on several threads.
 *
 * KNTP_run(n, body) calls body(0) .. body(n - 1) at once, body(0) on the
 * calling thread and the others on threads of their own, and returns when
 * all have returned. Each body works with a workspace of its own (KNT_ws)
 * and writes only to results it alone owns, so what is computed never
 * depends on n or on the order in which the threads run.
 * Failures: the first exception a body throws (in thread order) is thrown
 * again once every thread has ended; the others are dropped. A thread that
 * cannot be started runs its body on the calling thread instead. */
#ifndef TORVEX_KNT_PARALLEL_H
#define TORVEX_KNT_PARALLEL_H

#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

inline void KNTP_run(int n, const std::function<void(int)> &body) {
  if (n <= 1) {
    body(0);
    return;
  }
  std::vector<std::exception_ptr> errors(n);
  auto guarded = [&](int t) {
    try {
      body(t);
    } catch (...) {
      errors[t] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::vector<int> inline_parts;
  for (int t = 1; t < n; ++t) {
    try {
      threads.emplace_back(guarded, t);
    } catch (const std::system_error &) {
      inline_parts.push_back(t);
    }
  }
  guarded(0);
  for (int t : inline_parts) guarded(t);
  for (std::thread &th : threads) th.join();
  for (const std::exception_ptr &e : errors)
    if (e) std::rethrow_exception(e);
}

/* Threads to use for `requested` (0 or less: one per core). */
inline int KNTP_threads(int requested) {
  if (requested > 0) return requested;
  const unsigned hw = std::thread::hardware_concurrency();
  return hw > 0 ? (int)hw : 1;
}

#endif
