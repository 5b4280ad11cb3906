// The shipped game data in data/: question files that the door's own check passes without a
// finding and that keep the house rules (CR LF, printable ASCII, texts well inside the
// screen, labelled answers, a wrong message that names the right answer), and screen files
// that draw cleanly over one another.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "game/question_file.h"
#include "game/question_file_check.h"
#include "screen/print_text.h"

namespace {

std::string DataPath(const std::string& name) {
  return std::string(TAVOLI_SOURCE_DIR) + "/data/" + name;
}

std::string ReadDataFile(const std::string& name) {
  std::ifstream in(DataPath(name), std::ios::binary);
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

TEST(DataFiles, QuestionFilesPassTheDoorsCheckAndKeepTheHouseRules) {
  // Visible characters: a margin inside what the check lets through (67, 51 and 80).
  const size_t widest[kQuestionRecordLines] = {66, 48, 48, 48, 48, 1, 76, 76};
  for (const char* name : {"QUEST1.DAT", "QUEST2.DAT", "QUEST3.DAT"}) {
    SCOPED_TRACE(name);
    const std::string contents = ReadDataFile(name);
    std::vector<std::string> lines;
    EXPECT_EQ(SplitCrLf(contents, lines), "");

    QuestionFileCheck check = CheckQuestionFile(DataPath(name));
    EXPECT_GT(check.questions, 0u);
    for (const QuestionFileFinding& finding : check.findings) {
      ADD_FAILURE() << FindingText(name, finding);
    }

    QuestionFile file(DataPath(name));
    std::vector<std::string> visible(kQuestionRecordLines);
    for (std::string line; file.NextLine(line);) {
      SCOPED_TRACE("line " + std::to_string(file.LineNumber()));
      for (char c : line) EXPECT_TRUE(c >= 32 && c <= 126) << "printable ASCII only";
      const size_t k = file.LineOfQuestion() - 1;
      visible[k] = ApplyMarkup(line, 15, 0, 0).second;
      EXPECT_LE(visible[k].size(), widest[k]) << line;
      if (k >= 1 && k <= 4) {
        EXPECT_EQ(visible[k].substr(0, 3), std::string(1, "ABCD"[k - 1]) + ") ");
      }
      const size_t letter = std::string_view("ABCD").find(visible[5]);
      if (k == kQuestionRecordLines - 1 && visible[5].size() == 1 && letter != std::string::npos) {
        const std::string& right = visible[1 + letter];
        EXPECT_NE(visible[k].find(right.substr(3)), std::string::npos)
            << "the wrong message names the right answer";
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

TEST(DataFiles, TheScreenChecksCatchBrokenLines) {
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
