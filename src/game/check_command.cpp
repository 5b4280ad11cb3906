#include "game/check_command.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "game/question_file_check.h"
#include "platform/dos_files.h"
#include "platform/run_time_fault.h"
#include "platform/utf8_sequences.h"

namespace {

constexpr std::string_view kCheck = "--check";
constexpr std::string_view kToCp437 = "--to-cp437";
// A question file larger than this is no question file; converting it would take its size in
// memory.
constexpr size_t kMaxConvertedBytes = 16 * 1024 * 1024;

void Print(const std::string& line) { std::printf("%s\n", line.c_str()); }

std::string CountText(size_t count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// Converts the file in place when it holds UTF-8 characters: the new file replaces the old one
// whole, and a file without them is left untouched. False when it cannot be done.
bool ConvertToCp437(const std::string& path) {
  std::optional<int64_t> length = platform::FileLength(path);
  if (length && *length > static_cast<int64_t>(kMaxConvertedBytes)) {
    Print(path + ": not converted: larger than " + std::to_string(kMaxConvertedBytes) + " bytes");
    return false;
  }
  std::optional<std::string> contents = platform::ReadWholeFile(path);
  if (!contents) return true;  // the check tells that it cannot be read
  platform::Cp437Conversion conversion = platform::Utf8CharactersToCp437(*contents);
  if (conversion.converted == 0 && conversion.unconvertible == 0) {
    Print(path + ": no UTF-8 text to convert; the file is left as it was");
    return true;
  }
  // A read-only file stays as the sysop made it (a rename would replace it all the same).
  if (platform::DosFileReadOnly(path)) {
    Print(path + ": not converted: the file is read-only");
    return false;
  }
  if (int error = platform::WriteFileAtomically(path, conversion.text)) {
    Print(path + ": not converted: the file cannot be rewritten (" +
          ErrorText(static_cast<int16_t>(error)) + ")");
    return false;
  }
  std::string done = path + ": " + CountText(conversion.converted, "UTF-8 character") +
                     " converted to code page 437";
  if (conversion.unconvertible != 0) {
    done +=
        "; " + std::to_string(conversion.unconvertible) + " that code page 437 lacks became \"?\"";
  }
  Print(done);
  return true;
}

// True when the file has no problem.
bool CheckAndReport(const std::string& path) {
  QuestionFileCheck check = CheckQuestionFile(path);
  for (const QuestionFileFinding& finding : check.findings) Print(FindingText(path, finding));
  std::string summary = path + ": " + CountText(check.questions, "question");
  if (check.questions != 0) {
    summary += " (right answer";
    for (size_t letter = 0; letter < check.rightLetters.size(); ++letter) {
      summary += " " + std::string(1, static_cast<char>('A' + letter)) + " " +
                 std::to_string(check.rightLetters[letter]);
    }
    summary += ")";
  }
  summary += ", " + CountText(check.Count(true), "problem") + ", " +
             CountText(check.Count(false), "warning");
  Print(summary);
  return check.Count(true) == 0;
}

int Usage(const std::string& complaint) {
  std::fprintf(stderr, "tavoli: %s\nUsage: tavoli --check [--to-cp437] FILE...\n",
               complaint.c_str());
  return 2;
}

}  // namespace

std::optional<int> AnswerCheckRequest(int argc, char** argv) {
  if (argc < 2 || (argv[1] != kCheck && argv[1] != kToCp437)) return std::nullopt;
  bool convert = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    if (word == kToCp437) {
      convert = true;
    } else if (word != kCheck) {
      if (word.size() > 1 && word.substr(0, 2) == "--")
        return Usage("unknown option " + std::string(word));
      paths.emplace_back(word);
    }
  }
  if (paths.empty()) return Usage("no question file to check");
  bool passed = true;
  for (const std::string& path : paths) {
    if (convert && !ConvertToCp437(path)) passed = false;
    if (!CheckAndReport(path)) passed = false;
  }
  return passed ? 0 : 1;
}
