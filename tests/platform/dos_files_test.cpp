#include "platform/dos_files.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

struct SplitCase {
  std::string text;
  std::vector<std::string> lines;
};

TEST(SplitLinesTest, EndsLinesAtCrLfLfAloneOrCrAlone) {
  const SplitCase cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\rc\r\n", {"a", "b", "c"}},
      {"\r\n\r\n", {"", ""}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb\n\n", {"a", "", "b", ""}},
      {"a\r", {"a"}},
      {"one\ntwo\nthree", {"one", "two", "three"}},
      {"one\rtwo\rthree\r", {"one", "two", "three"}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(platform::SplitLines(c.text), c.lines) << testing::PrintToString(c.text);
    const std::vector<std::string_view> views = platform::SplitLineViews(c.text);
    EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.lines);
  }
}

}  // namespace
