#include "platform/control_sequence_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::ControlSequenceFilter;

std::string Keys(ControlSequenceFilter& filter, std::string_view bytes) {
  std::string keys;
  for (char c : bytes) {
    if (filter.IsKey(static_cast<uint8_t>(c))) keys += c;
  }
  return keys;
}

TEST(ControlSequenceFilterTest, DropsWholeSequencesAndKeepsKeys) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string keys;
  };
  for (const Case& c : {
           Case{"plain keys", "ab1\r\b", "ab1\r\b"},
           Case{"device attributes", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28cx", "x"},
           Case{"secondary attributes", "\x1b[>41;330;0cx", "x"},
           Case{"cursor report", "\x1b[24;80Rx", "x"},
           Case{"focus in and out", "\x1b[I\x1b[Ox", "x"},
           Case{"cursor and function keys", "\x1b[A\x1bOP\x1b[15~\x1b[1;5Dx", "x"},
           Case{"escape before a key",
                "\x1b"
                "1",
                "1"},
           Case{"escapes in a row", "\x1b\x1b\x1b[Rx", "x"},
           Case{"a sequence cut by ENTER", "\x1b[12\r", "\r"},
           Case{"a sequence cut by an 8-bit byte", "\x1b[\xC4x", "\xC4x"},
           Case{"a sequence cut by ESC", "\x1b[12\x1b[5;5Rx", "x"},
       }) {
    SCOPED_TRACE(c.name);
    ControlSequenceFilter filter;
    EXPECT_EQ(Keys(filter, c.bytes), c.keys);
  }
}

TEST(ControlSequenceFilterTest, ASequenceSplitAcrossReadsIsStillDropped) {
  ControlSequenceFilter filter;
  EXPECT_EQ(Keys(filter, "a\x1b[?6"), "a");
  EXPECT_EQ(Keys(filter, "4;1"), "");
  EXPECT_EQ(Keys(filter, "cb"), "b");
  EXPECT_EQ(Keys(filter, "\x1b"), "");
  filter.Reset();
  EXPECT_EQ(Keys(filter, "[c"), "[c") << "after a reset the bytes are keys again";
}

}  // namespace
