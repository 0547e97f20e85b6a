/* torvex/error.h: the exceptions by which the library refuses a request. */
#ifndef TORVEX_ERROR_H
#define TORVEX_ERROR_H

#include <stdexcept>
#include <string>

namespace torvex {

/* A refusal of the library (bad input, a bracket that does not fit,
 * exhausted memory, an unwritable file in a program): what() is the message
 * the programs print inside their "FAILED *** ... ***" frame. */
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string &msg) : std::runtime_error(msg) {}
};

/* A computation stopped because its caller asked it to (an interrupt, a
 * cancellation flag): no result. */
class Cancelled : public Error {
 public:
  Cancelled() : Error("computation cancelled") {}
};

/* The end of a program run after its message was printed (command-line
 * mistakes, -h, an input that cannot be opened): the exit status. Only the
 * programs' own layer throws it; the API never does. */
struct Exit {
  int status;
};

} // namespace torvex

#endif
