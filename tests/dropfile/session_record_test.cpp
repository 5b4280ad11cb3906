#include "dropfile/session_record.h"

#include <gtest/gtest.h>

TEST(SessionRecord, ResetEmptiesEveryField) {
  Session().userName = "Someone";
  Session().minutesAtEntry = 30;
  ResetSession();
  EXPECT_EQ(Session().userName, "");
  EXPECT_EQ(Session().minutesAtEntry, 0);
}
