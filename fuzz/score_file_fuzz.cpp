// The score file and its bulletins: a caller whose name is any bytes, filled in as a drop-file
// reader fills it, enters a score; the table read back must be the one entered, the score file
// must keep its 11 lines, and neither it nor the plain bulletin may hold a control byte.
#include <stdlib.h>

#include <algorithm>
#include <cstring>

#include "dropfile/name_case.h"
#include "dropfile/session_record.h"
#include "game/score_file.h"
#include "platform/dos_files.h"
#include "platform/run_time_fault.h"
#include "text_drop_file_fuzzing.h"

namespace {

bool Clean(const std::string& text) {
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if ((byte < 32 && c != '\r' && c != '\n') || byte == 127) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string directory = fuzzing::Directory();
  // The bulletins are written in the fuzzing directory, outside the current one.
  static const int allowed = setenv("TAVOLI_BULLETIN_DIR", directory.c_str(), 1);
  if (allowed != 0 || size < 4) return 0;
  int32_t score = 0;
  std::memcpy(&score, data, 4);
  ResetSession();
  SessionRecord& session = Session();
  session.programTitle = "TAVOLIAN TRIVIA";
  session.programShortName = directory + "/TAVOLI";
  session.userName.assign(reinterpret_cast<const char*>(data) + 4, size - 4);
  BlankControlBytesInNames(session);
  std::string places = directory + "/TAVOLI.BLT\r\n";
  for (int place = 0; place < 10; ++place) places += "-5,NO NAME\r\n";
  if (platform::WriteFileAtomically(directory + "/TAVOLI.BUL", places) != 0) std::abort();
  ScoreTable expected;
  try {
    ReadScores(expected);
    PlaceScore(expected, score, session.userName);
    AddScore(score);
  } catch (const RunTimeFault&) {
    std::abort();
  }
  ScoreTable got;
  ReadScores(got);
  for (size_t place = 0; place < got.size(); ++place) {
    if (got[place].score != expected[place].score) std::abort();
    if (got[place].name != expected[place].name) std::abort();
  }
  std::string scoreFile = platform::ReadWholeFile(directory + "/TAVOLI.BUL").value_or("");
  if (std::count(scoreFile.begin(), scoreFile.end(), '\n') != 11 || !Clean(scoreFile)) {
    std::abort();
  }
  if (!Clean(platform::ReadWholeFile(directory + "/TAVOLI.BLT").value_or(""))) std::abort();
  return 0;
}
