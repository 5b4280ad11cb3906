#include "dropfile/pcboard_dat.h"

#include "dropfile/pcboard_paths.h"
#include "dropfile/text_drop_file.h"
#include "platform/dos_files.h"
#include "platform/run_time_fault.h"

namespace {

constexpr int16_t kCheckpoint = 60;

}  // namespace

void TakePcboardDatLines(const std::vector<std::string>& lines, SessionRecord& session) {
  // Paths with blanks around them name nothing on DOS; on Linux they would name other files.
  session.usersFilePath = dropfile::TrimBlanks(lines[28]);
  session.callerLogPath = dropfile::TrimBlanks(lines[29]);
  if (session.sysopNextFlag.empty() && platform::LeadingNumber(lines[77]) == -1) {
    session.sysopNextFlag = std::string("X");
  }
  session.recordLocking = lines[89] == "-1" ? 1 : 0;
}

void ReadPcboardDat(SessionRecord& session) {
  std::string path = PcboardFilePath(PcboardDatPath(session.dropFilePath, session.dropFileType));
  dropfile::RequireDropFile(path, kCheckpoint);
  std::optional<std::string> text = platform::ReadWholeFile(path);
  if (!text) Fault(kDeviceIoError, kCheckpoint);
  std::vector<std::string> lines = platform::SplitLines(*text);
  if (lines.size() < kPcboardDatLines) Fault(kInputPastEnd, kCheckpoint);
  TakePcboardDatLines(lines, session);
}
