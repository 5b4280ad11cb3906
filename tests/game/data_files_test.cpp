// The shipped game data in data/: question files whose records the game can read and whose
// texts fit the question screen, and screen files that draw cleanly over one another.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kCodeCharacters = "@^|{}~`";

std::string ReadDataFile(const std::string& name) {
  std::ifstream in(std::string(TAVOLI_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name << " is missing";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits at CR LF; an empty string when every line ends in CR LF and the last line is not
// empty, else what is wrong.
std::string SplitCrLf(const std::string& data, std::vector<std::string>& lines) {
  if (data.size() < 2 || data.substr(data.size() - 2) != "\r\n") return "no CR LF at the end";
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find("\r\n", start);
    std::string line = data.substr(start, end - start);
    if (line.find_first_of("\r\n") != std::string::npos) return "a lone CR or LF";
    lines.push_back(line);
    start = end + 2;
  }
  if (lines.back().empty()) return "an empty line at the end";
  return "";
}

// The text as shown with colour markup on, or "" with a problem when a span is left open,
// nested, or a prefix stands before a closing code character.
std::string VisibleMarkupText(const std::string& text, std::string& problem) {
  std::string visible;
  char open = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool isCode = kCodeCharacters.find(c) != std::string_view::npos;
    if (c == '*' || c == '%') {
      size_t next =
          (text.compare(i, 2, "*%") == 0 || text.compare(i, 2, "%*") == 0) ? i + 2 : i + 1;
      if (next < text.size() && kCodeCharacters.find(text[next]) != std::string_view::npos) {
        if (open) problem = "a prefix inside a span";
        i = next - 1;
        continue;
      }
      visible += c;
    } else if (!isCode) {
      visible += c;
    } else if (!open) {
      open = c;
    } else if (c == open) {
      open = 0;
    } else {
      problem = "a span opened inside another";
    }
  }
  if (open) problem = "a span not closed";
  return visible;
}

// What breaks the screen rules in one line of a screen file, or "": only colour, erase-line on
// black and counted cursor-right sequences, at most 79 columns, ending with ESC[K.
std::string ScreenLineProblem(const std::string& line, std::string& visible) {
  visible.clear();
  int background = 0;
  bool endsErased = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\x1b') {
      if (static_cast<unsigned char>(line[i]) < 32) return "a control character";
      visible += line[i];
      endsErased = false;
      continue;
    }
    size_t end = i + 1;
    if (end >= line.size() || line[end] != '[') return "a bare ESC";
    while (++end < line.size() &&
           (std::isdigit(static_cast<unsigned char>(line[end])) || line[end] == ';')) {
    }
    if (end >= line.size()) return "an unfinished sequence";
    std::string parameters = line.substr(i + 2, end - i - 2);
    char final = line[end];
    if (final == 'm') {
      std::stringstream values(parameters.empty() ? "0" : parameters);
      for (std::string value; std::getline(values, value, ';');) {
        int code = value.empty() ? 0 : std::stoi(value);
        if (code == 0) background = 0;
        if (code >= 40 && code <= 47) background = code - 40;
      }
      endsErased = false;
    } else if (final == 'K' && (parameters.empty() || parameters == "0")) {
      if (background != 0) return "ESC[K on a coloured background";
      endsErased = true;
    } else if (final == 'C' && !parameters.empty() && parameters.find(';') == std::string::npos) {
      visible += std::string(std::stoi(parameters), ' ');
      endsErased = false;
    } else {
      return "sequence ESC[" + parameters + final + " is not allowed";
    }
    i = end;
  }
  if (visible.size() > 79) return "wider than 79 columns";
  if (!endsErased) return "does not end with ESC[K";
  return "";
}

TEST(DataFiles, QuestionFilesHoldWholeRecordsThatFitTheScreen) {
  for (const char* name : {"QUEST1.DAT", "QUEST2.DAT", "QUEST3.DAT"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> lines;
    EXPECT_EQ(SplitCrLf(ReadDataFile(name), lines), "");
    if (lines.empty() || lines.size() % 8 != 0) {
      ADD_FAILURE() << lines.size() << " lines: not a whole number of eight-line records";
      continue;
    }
    for (size_t start = 0; start < lines.size(); start += 8) {
      SCOPED_TRACE("record " + std::to_string(start / 8 + 1));
      const std::string& letter = lines[start + 5];
      EXPECT_TRUE(letter == "A" || letter == "B" || letter == "C" || letter == "D") << letter;
      const size_t limits[8] = {66, 48, 48, 48, 48, 1, 76, 76};
      for (size_t k = 0; k < 8; ++k) {
        if (k == 5) continue;
        std::string problem;
        std::string visible = VisibleMarkupText(lines[start + k], problem);
        EXPECT_EQ(problem, "") << lines[start + k];
        EXPECT_FALSE(visible.empty());
        EXPECT_LE(visible.size(), limits[k]) << lines[start + k];
        if (k >= 1 && k <= 4) {
          EXPECT_EQ(visible.substr(0, 3), std::string(1, "ABCD"[k - 1]) + ") ");
        }
      }
    }
  }
}

TEST(DataFiles, ScreenFilesDrawOverEachOtherWithoutPagingOrClearing) {
  for (const char* name :
       {"OPEN.DAT", "MENU.DAT", "1.DAT", "2.DAT", "3.DAT", "H.DAT", "HELP.DAT", "Q.DAT"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> lines;
    EXPECT_EQ(SplitCrLf(ReadDataFile(name), lines), "");
    // A 21st line would bring up the paging prompt; 20 lines cover every row another screen
    // may have drawn.
    EXPECT_EQ(lines.size(), 20u);
    for (size_t row = 1; row <= lines.size(); ++row) {
      SCOPED_TRACE("line " + std::to_string(row));
      std::string visible;
      EXPECT_EQ(ScreenLineProblem(lines[row - 1], visible), "");
      if (std::string(name) == "MENU.DAT" && row == 19) {
        EXPECT_EQ(visible.find_first_not_of(' ', 2), std::string::npos) << "prompt row taken";
      }
    }
  }
}

TEST(DataFiles, TheChecksCatchBrokenLines) {
  struct Case {
    std::string text;
    bool markupBroken;
  };
  for (const Case& c : std::vector<Case>{{"{Correct!} right", true},
                                         {"{Correct!{ right", false},
                                         {"@one ~two~@", true},
                                         {"close with a prefix @x*@", true},
                                         {"50% of *}white} text", false}}) {
    std::string problem;
    VisibleMarkupText(c.text, problem);
    EXPECT_EQ(!problem.empty(), c.markupBroken) << c.text;
  }
  std::string visible;
  for (const std::string& line :
       {std::string("\x1b[2J\x1b[0m\x1b[K"), std::string("\x1b[s\x1b[0m\x1b[K"),
        std::string("\x1b[C\x1b[0m\x1b[K"), std::string("\x1b[44mblue\x1b[K"),
        std::string("no erase"), std::string(80, '=') + "\x1b[0m\x1b[K"}) {
    EXPECT_NE(ScreenLineProblem(line, visible), "") << line;
  }
  EXPECT_EQ(ScreenLineProblem("\x1b[1;33;44mx\x1b[12C\x1b[0m\x1b[K", visible), "");
  EXPECT_EQ(visible.size(), 13u);
}

}  // namespace
