/* Build date of the usage texts: single blanks between month, day, year. */
#include <gtest/gtest.h>

#include <string>

#include "build_date.h"

// Feeds build_date_text fixed strings and then the compiler's own __DATE__. Runs of blanks must
// shrink to one, and leading and trailing blanks must go.
TEST(BuildDate, CollapsesThePaddedDay) {
  struct Case {
    const char *raw, *want;
  };
  const Case cases[] = {{"Jan  5 2027", "Jan 5 2027"},
                        {"Dec 21 2026", "Dec 21 2026"},
                        {" Feb  9  2021 ", "Feb 9 2021"},
                        {"", ""}};
  for (const auto &c : cases) {
    char out[32];
    build_date_text(c.raw, out, sizeof out);
    EXPECT_STREQ(out, c.want) << c.raw;
  }
  // Four bytes hold three characters and the terminator, so the text is cut after "Jan".
  char small[4];
  build_date_text("Jan  5 2027", small, sizeof small);
  EXPECT_STREQ(small, "Jan");
}

TEST(BuildDate, TodaysBuildHasOneBlankEach) {
  char out[32];
  build_date_text(__DATE__, out, sizeof out);
  EXPECT_EQ(std::string(out).find("  "), std::string::npos) << out;
}
