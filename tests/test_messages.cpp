/* messages: the fatal-error frame and the progress marker. */
#include <gtest/gtest.h>

#include "as_program.h"

#include <csignal>

#include "KNT_main.h"
#include "messages.h"
#include "run.h"

// Checks that failed() and program_exit() throw, the one a torvex::Error holding the message and
// the other a torvex::Exit holding the status, and that as_program and torvex_main turn these into
// a framed message and an exit code. Cases that end the process run in a death-test child, so the
// test program itself goes on. The others catch the exception or the captured stream in place.
TEST(MessagesDeathTest, FailedPrintsFrameAndExitsWithOne) {
  EXPECT_EXIT(torvex_test::as_program([&] { failed("abc"); }), testing::ExitedWithCode(1),
              run_frame_regex("abc"));
  // The message is full of regex metacharacters and brings its own newline; ^ and $ let nothing
  // stand before or after the frame.
  EXPECT_EXIT(torvex_test::as_program([&] { failed("x (y) * [z]\n"); }), testing::ExitedWithCode(1),
              "^" + run_frame_regex("x (y) * [z]\n") + "$");
}

TEST(Messages, FailedThrowsTheMessageAndPrintsNothing) {
  testing::internal::CaptureStderr();
  try {
    failed("bad bracket (configuration 3 of a.dat)");
    ADD_FAILURE() << "failed() returned";
  } catch (const torvex::Error &e) {
    EXPECT_STREQ(e.what(), "bad bracket (configuration 3 of a.dat)");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_THROW(failed(nullptr), torvex::Error);
}

TEST(Messages, ProgramExitCarriesItsStatus) {
  try {
    program_exit(3);
  } catch (const torvex::Exit &e) {
    EXPECT_EQ(e.status, 3);
  }
  EXPECT_EXIT(torvex_test::as_program([] { program_exit(4); }), testing::ExitedWithCode(4), "");
}

namespace {
int refusing_body(int, char **) { failed("from the body"); }
int exiting_body(int, char **) { program_exit(2); }
int noexcept_refusal(int, char **) {
  // An exception cannot leave a noexcept function: std::terminate runs, so no catch in torvex_main
  // sees this Error.
  [&]() noexcept { failed("escaped"); }();
  return 0;
}
} // namespace

TEST(MessagesDeathTest, TorvexMainFramesErrorsAndExitsWithStatus) {
  char *argv[] = {nullptr};
  EXPECT_EXIT(torvex_main(0, argv, refusing_body), testing::ExitedWithCode(1),
              run_frame_regex("from the body"));
  EXPECT_EXIT(torvex_main(0, argv, exiting_body), testing::ExitedWithCode(2), "");
  /* An Error thrown where it cannot be caught still ends framed. */
  EXPECT_EXIT(torvex_main(0, argv, noexcept_refusal), testing::ExitedWithCode(1),
              run_frame_regex("escaped"));
}

TEST(Messages, CheckpointGoesToStdout) {
  testing::internal::CaptureStdout();
  checkpoint("here");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n CHECKPOINT *** here ***\n \n");
}
