#include "door/door_directory_check.h"

#include <optional>
#include <string>
#include <string_view>

#include "door/session_end.h"
#include "door/session_log.h"
#include "dropfile/session_record.h"
#include "platform/input_wait.h"
#include "platform/system_log.h"
#include "platform/write_check.h"
#include "screen/print_text.h"

namespace {

// The logs that must take a line; the lock, the score file and the bulletins are new files or
// replaced whole, which the directory's own write permission covers.
constexpr std::string_view kLogFiles[] = {"TAVOLI.LOG", "VELKOR.ERR"};
// The files the game holds open at once beyond those open now: the lock, the score file, the
// file that replaces it, and the system log's socket.
constexpr int kFilesToSpare = 4;

std::string DescriptorShortage() {
  return "the door cannot open the files it needs: the limit of open files (ulimit -n) is " +
         std::to_string(platform::OpenFileLimit()) +
         ", too low; the game is out of order until the BBS starts it with a higher limit";
}

}  // namespace

void RequireWritableDoorDirectory() {
  std::string message;
  if (!platform::CanOpenMoreFiles(kFilesToSpare)) {
    message = DescriptorShortage();
  } else if (std::optional<platform::WriteProblem> problem =
                 platform::CurrentDirectoryWriteProblem(kLogFiles)) {
    message = problem->outOfDescriptors
                  ? DescriptorShortage()
                  : "the door directory " + platform::CurrentDirectoryPath() +
                        " cannot be written by " + platform::EffectiveUserText() + ": " +
                        problem->reason +
                        "; the game is out of order until that user may write there";
  } else {
    return;
  }
  SessionRecord& session = Session();
  platform::SendToSystemLog("Tavolian Trivia node " + std::to_string(session.nodeNumber) + ": " +
                            message);
  LogFailure(message);
  NoteSessionEnd("configuration error");
  PrintText("Sorry, " + session.programTitle + " is out of order; the sysop has been told.",
            {.foreground = 12, .newLine = true});
  platform::Pause(3);
  EndForConfigurationError();
}
