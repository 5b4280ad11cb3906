// The memory a question file takes, whatever its size: a generated QUEST1.DAT of 200 MB (one
// 100 MB question line, then 100 MB of ordinary questions) read line by line as the game reads
// it, then checked as `tavoli --check` does; the peak resident set before and after each, and
// the time. Usage: question_file_bench [megabytes, default 200]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "game/question_file.h"
#include "game/question_file_check.h"

namespace {

using Clock = std::chrono::steady_clock;

double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void WriteQuestionFile(const std::string& path, size_t megabytes) {
  const size_t half = megabytes << 19;
  std::ofstream out(path, std::ios::binary);
  std::string piece(1 << 20, 'Q');
  for (size_t written = 0; written < half; written += piece.size()) out << piece;
  out << "\r\n`A`) Yes\r\n~B~) No\r\n@C@) Maybe\r\n|D|) Never\r\nA\r\n{Right!{\r\nNo.\r\n";
  const std::string question =
      "Which sea lies between Italy and Croatia?\r\n`A`) The Adriatic\r\n~B~) The Baltic\r\n"
      "@C@) The Caspian\r\n|D|) The Red Sea\r\nA\r\n{Right!{\r\nNo, }A) The Adriatic}.\r\n";
  for (size_t written = 0; written < half; written += question.size()) out << question;
}

template <typename Step>
void Measure(const char* what, Step step) {
  const double before = PeakRssMiB();
  const auto start = Clock::now();
  const std::string result = step();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%-34s %s in %.2f s; peak RSS %.1f MiB before, %.1f MiB after\n", what,
              result.c_str(), seconds, before, PeakRssMiB());
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
  char directory[] = "/tmp/tavoli-bench-XXXXXX";
  if (!mkdtemp(directory)) return 1;
  const std::string path = std::string(directory) + "/QUEST1.DAT";
  WriteQuestionFile(path, megabytes);
  std::printf("a %zu MB question file, its first line %zu MB long\n", megabytes, megabytes / 2);
  Measure("read as the game reads it:", [&] {
    QuestionFile file(path);
    size_t lines = 0;
    size_t longest = 0;
    for (std::string line; file.NextLine(line); ++lines) longest = std::max(longest, line.size());
    return std::to_string(lines) + " lines, the longest held " + std::to_string(longest) +
           " bytes,";
  });
  Measure("checked as tavoli --check does:", [&] {
    QuestionFileCheck check = CheckQuestionFile(path);
    return std::to_string(check.questions) + " questions, " +
           std::to_string(check.findings.size()) + " findings,";
  });
  std::remove(path.c_str());
  rmdir(directory);
  return 0;
}
