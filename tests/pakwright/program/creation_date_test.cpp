/*
 * Checks the creation date's text from both sides: the validator returns nothing for a well-formed
 * date and a message naming the form otherwise, and the formatter writes a std::tm in that same
 * form.
 */
#include "program/creation_date.h"

#include <gtest/gtest.h>

TEST(CreationDate, AcceptsOnlyMonthDayYearAndTimeWithoutLeadingHourZero) {
  for (const char* valid : {"09/21/2016 6:16:11", "12/31/1999 23:59:59", "02/29/2016 0:00:00", "01/01/2000 10:05:09"}) {
    EXPECT_EQ(DateTextProblem(valid), std::nullopt) << valid;
  }
  // 1900 divides by 100 but not by 400, so 02/29/1900 is refused while 02/29/2016 passes.
  for (const char* invalid : {"", "13/01/2016 6:16:11", "00/10/2016 6:16:11", "02/30/2016 6:16:11",
                              "02/29/2015 6:16:11", "02/29/1900 6:16:11", "09/00/2016 6:16:11", "09/21/2016 06:16:11",
                              "09/21/2016 24:00:00", "9/21/2016 6:16:11", "09/21/16 6:16:11", "09/21/2016 6:60:11",
                              "09/21/2016 6:16:60", "09/21/2016 6:16:1", "09/21/2016  6:16:11", "09-21-2016 6:16:11",
                              "09/21/2016 6:16:11 ", "09/21/2016 x:16:11"}) {
    const auto problem = DateTextProblem(invalid);
    ASSERT_TRUE(problem) << invalid;
    EXPECT_NE(problem->find("MM/DD/YYYY H:MM:SS"), std::string::npos) << *problem;
  }
}

TEST(CreationDate, LocalTimeInTheProgramsForm) {
  // std::tm counts years from 1900 and months from 0, so 116 and 8 become 2016 and 09.
  std::tm morning{};
  morning.tm_year = 116;
  morning.tm_mon = 8;
  morning.tm_mday = 21;
  morning.tm_hour = 6;
  morning.tm_min = 16;
  morning.tm_sec = 11;
  EXPECT_EQ(DateText(morning), "09/21/2016 6:16:11");
  morning.tm_hour = 18;
  // Minute 5 must come out as 05, though hour 6 above stays a single digit.
  morning.tm_min = 5;
  EXPECT_EQ(DateText(morning), "09/21/2016 18:05:11");
}
