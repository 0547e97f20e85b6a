/* messages: the fatal-error frame and the progress marker. */
#include <gtest/gtest.h>

#include <csignal>

#include "messages.h"
#include "run.h"

// Lets failed() die in a child process, checking its signal and stderr, and captures the stdout of
// checkpoint(), which returns.
TEST(MessagesDeathTest, FailedPrintsFrameAndAborts) {
  EXPECT_EXIT(failed("abc"), testing::KilledBySignal(SIGABRT), run_frame_regex("abc"));
  // The anchors allow no other text around the frame; the message is full of regex characters.
  EXPECT_DEATH(failed("x (y) * [z]\n"), "^" + run_frame_regex("x (y) * [z]\n") + "$");
}

TEST(Messages, CheckpointGoesToStdout) {
  testing::internal::CaptureStdout();
  checkpoint("here");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n CHECKPOINT *** here ***\n \n");
}
