/*
 * Builds the lines of the logs and appends them to their files. Events and failures pass through
 * LogEvent to AppendToLog, which bounds the line, writes it and finds another outlet when the file
 * refuses it. What a fault was about and why the session ends are noted in the session record as
 * they happen, and wait there until the closing lines are made. Fault notes are emptied as they
 * are read, while the end reason stays.
 */
#include "door/session_log.h"

#include <cstdio>
#include <utility>

#include "dropfile/drop_files.h"
#include "dropfile/session_record.h"
#include "platform/descriptor_kind.h"
#include "platform/dos_files.h"
#include "platform/local_display.h"
#include "platform/run_time_fault.h"
#include "platform/serial_port.h"
#include "platform/system_log.h"

namespace {

constexpr std::string_view kSessionLog = "TAVOLI.LOG";

std::string NodeText(int node) { return node > 0 ? std::to_string(node) : "-"; }

std::string ConnectionText() {
  const SessionRecord& session = Session();
  if (IsLocalSession(session)) return "local";
  std::string line = platform::DescribeDescriptor(platform::PortInputFd());
  // A DOOR32.SYS socket is the caller's line itself, not the door's standard input and output.
  bool onStdio = UsesFossil(session) && session.callerOnHandle != 1;
  if (onStdio) line = "standard input and output, " + line;
  return session.connectionReason.empty() ? line : line + " (" + session.connectionReason + ")";
}

std::string DropFileText() {
  const SessionRecord& session = Session();
  const DropFileKind* kind = DropFileKindOfPath(session.dropFilePath);
  if (kind == nullptr) return "none";
  return std::string(kind->name) + " " + platform::ResolveDosPath(session.dropFilePath);
}

}  // namespace

std::string BoundedLogLine(std::string_view line) {
  std::string bounded;
  std::string mark;
  // The mark counts towards the limit. A line of 2000 bytes gets a mark of 23, so 1001 bytes are
  // kept and the result is exactly 1024; a line of 1024 bytes is not cut.
  if (line.size() > kMostLogLineBytes) {
    mark = " [line cut: " + std::to_string(line.size()) + " bytes]";
    line = line.substr(0, kMostLogLineBytes - mark.size());
  }
  bounded.reserve(line.size() + mark.size());
  for (char c : line) {
    // Without the cast, bytes from 128 up would be negative where char is signed, and would be
    // blanked as control characters. Tabs are kept.
    bool control = (static_cast<unsigned char>(c) < 32 && c != '\t') || c == 127;
    bounded += control ? ' ' : c;
  }
  return bounded + mark;
}

std::string SessionLogLine(const platform::LocalTime& time, int node, std::string_view event,
                           std::string_view text) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                time.day, time.hour, time.minute, time.second);
  std::string line = std::string(stamp) + " node " + NodeText(node) + " ";
  line += event;
  line += ": ";
  line += text;
  return line;
}

void AppendToLog(std::string_view fileName, std::string_view line, std::string_view lineEnd) {
  std::string bounded = BoundedLogLine(line);
  // Line and line end go in one call, so that another node's line cannot come between them.
  int error = platform::AppendToFile(fileName, bounded + std::string(lineEnd));
  if (error == 0) return;
  // The refusal is asked for only after a failure; when it is empty, the general text for the
  // error number stands in.
  std::string reason = platform::TargetOfWrite(fileName).refusal;
  if (reason.empty()) reason = ErrorText(static_cast<int16_t>(error));
  std::string message = "Tavolian Trivia node " + NodeText(Session().nodeNumber) + ": " +
                        std::string(fileName) + " cannot be written (" + reason + "): " + bounded;
  // Standard error is tried only if the system log did not take the message. LogEvent must not
  // report this failure, as it would come straight back here.
  if (!platform::SendToSystemLog(message) && !platform::StandardErrorIsCaller()) {
    std::fprintf(stderr, "tavoli: %s\n", message.c_str());
  }
}

void LogEvent(std::string_view event, std::string_view text) {
  AppendToLog(kSessionLog,
              SessionLogLine(platform::CurrentClock().Now(), Session().nodeNumber, event, text),
              "\n");
}

void LogFailure(std::string_view message) {
  LogEvent("error", message);
  if (!platform::StandardErrorIsCaller()) {
    // Bounded again for standard error, because LogEvent bounds only its own copy and the message
    // may hold line ends.
    std::string line = BoundedLogLine(message);
    std::fprintf(stderr, "tavoli: %s\n", line.c_str());
  }
}

void NoteFaultDetail(std::string_view detail) { Session().faultDetail = detail; }

// Fills both notes because they are used up separately: FaultDescription empties the detail,
// TakeFaultPlace the place. A later NoteFaultDetail changes the detail and leaves the place
// standing.
void NoteFaultPlace(std::string_view place) {
  Session().faultDetail = place;
  Session().faultPlace = place;
}

std::string TakeFaultPlace() { return std::exchange(Session().faultPlace, {}); }

std::string FaultDescription(int errorNumber, std::string_view errorText, int checkpoint) {
  std::string text = "fault " + std::to_string(errorNumber) + " " + std::string(errorText) +
                     " at place " + std::to_string(checkpoint);
  std::string& detail = Session().faultDetail;
  // A noted detail wins over the last file looked for, giving "... at place 120: DETAIL" instead
  // of "... at place 120, file NAME". It is emptied so that a later fault does not inherit it.
  if (!detail.empty()) return text + ": " + std::exchange(detail, {});
  const std::string& file = platform::LastFileLookedFor();
  return file.empty() ? text : text + ", file " + file;
}

void NoteSessionEnd(std::string_view how) {
  std::string& reason = Session().endReason;
  // If a time limit was noted and a fault follows, the end line still gives the time limit.
  if (reason.empty()) reason = how;
}

void LogSessionStart() {
  const SessionRecord& session = Session();
  LogEvent("start", "caller " + session.userName + "; drop file " + DropFileText() +
                        "; connection " + ConnectionText());
}

void LogTerminal() {
  if (!HasAnsi(Session())) return LogEvent("terminal", "no ANSI");
  LogEvent("terminal", platform::CallerUtf8() ? "ANSI, UTF-8" : "ANSI, code page 437");
}

void LogSessionEnd(int exitCode) {
  // Comes before minutesInDoor is read, so that the line does not carry an older count.
  RecomputeTimeCounters();
  const std::string& reason = Session().endReason;
  std::string how = reason.empty() ? "ended" : reason;
  LogEvent("end", how + "; " + std::to_string(Session().minutesInDoor) +
                      " minutes in the door; exit code " + std::to_string(exitCode));
}
