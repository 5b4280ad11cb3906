/*
 * Brings the door to its end: each way out stores or keeps an exit code and throws ProgramExit
 * with it, so none returns to its caller. The orderly end says goodbye, writes the drop file back,
 * logs the caller off if that was requested and closes the port. The configuration and fault ends
 * write no drop file. The exit code must be set before the throw, which reads it back through
 * ExitCode().
 */
#include "door/session_end.h"

#include <cmath>
#include <string>

#include "door/command_line.h"
#include "door/exit_codes.h"
#include "door/session_log.h"
#include "dropfile/drop_files.h"
#include "dropfile/session_record.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/dos_text.h"
#include "platform/input_wait.h"
#include "platform/local_display.h"
#include "platform/run_time_fault.h"
#include "platform/serial_port.h"
#include "platform/text_screen.h"
#include "screen/print_text.h"
#include "screen/screen_primitives.h"
#include "screen/status_line.h"

namespace {

constexpr std::string_view kErrorLog = "VELKOR.ERR";

// Half way between two whole numbers goes to the even one, as the PC's rounding does.
int Indent(std::string_view upperText) {
  // The cap keeps the indent at 1 or more. Without it a text of 100 characters would give -10,
  // which PrintGoodbyeLine casts to size_t. A length of 45 gives 17.5 and so 18, one of 47 gives
  // 16.5 and so 16.
  size_t length = std::min<size_t>(upperText.size(), 78);
  return static_cast<int>(std::nearbyint((80.0 - static_cast<double>(length)) / 2.0));
}

void AppendLogLine(const std::string& line) { AppendToLog(kErrorLog, line, "\r\n"); }

std::string LogStamp() {
  return " ON " + platform::ClockDateText() + " AT " + platform::ClockTimeText();
}

// A line of the goodbye: centred with markup on an ANSI terminal, indented by hand otherwise.
void PrintGoodbyeLine(const std::string& markupText, const std::string& upperText,
                      int16_t foreground, bool newLine) {
  if (HasAnsi(Session())) {
    PrintText(markupText,
              {.foreground = foreground, .newLine = newLine, .centre = true, .markup = true});
  } else {
    // upperText only lends its length: it lacks the markup characters, which would otherwise count
    // as columns and push the line off centre. Both texts must therefore show equally many
    // characters.
    PrintText(std::string(static_cast<size_t>(Indent(upperText)), ' ') + markupText,
              {.foreground = foreground, .newLine = newLine, .markup = true});
  }
}

void SayGoodbye() {
  SessionRecord& session = Session();
  NewLine(1);
  PrintGoodbyeLine("Thank you for using ^" + session.programTitle + "^",
                   "Thank YOU FOR USING " + session.programTitle, 14, true);
  NewLine(1);
  std::string board = platform::TrimBlanks(session.bbsName);
  PrintGoodbyeLine("Please wait while |" + board + "| reloads.",
                   "PLEASE WAIT WHILE " + board + " RELOADS.", 11, false);
  PrintText(" ", {.newLine = true});
}

void LogOff() {
  SessionRecord& session = Session();
  bool callInfoKind = session.dropFileType == DropFileType::kCallInfoBbs ||
                      session.dropFileType == DropFileType::kUserInfoDat;
  // Replaces any code set earlier; EndSession reads it only after this function has returned.
  SetExitCode(callInfoKind ? kExitLogOffCallInfo : kExitLogOff);
  NewLine(1);
  PrintText("Minutes Used:" + platform::SignedNumber(session.minutesUsed),
            {.foreground = 11, .newLine = true});
  NewLine(1);
  PrintText("Thanks for calling, " + session.firstName + "!", {.foreground = 10, .newLine = true});
  if (!IsLocalSession(session)) {
    // The carrier watch goes off before DTR drops, since the door itself now causes the line to be
    // lost.
    platform::DisarmCarrierLoss();
    platform::Pause(2);
    platform::PortSetDtr(0);
    platform::Pause(2);
    platform::PortSetDtr(1);
    platform::Pause(2);
    // The modem takes commands again once DTR is back up. ATH1 takes it off hook, and the pause
    // after it lets the text leave before EndSession closes the port.
    platform::PortSendText("ATH1\r\n");
    platform::Pause(2);
  }
}

}  // namespace

std::string NumberStyle(int32_t value) { return platform::SignedNumber(value) + " "; }

void EndSession(std::string_view goodbye) {
  SessionRecord& session = Session();
  // Either case of the letter works. Y prints the goodbye, G requests the log-off, and any other
  // text does neither.
  std::string flag = platform::UpperCase(goodbye);
  CloseConfigurationFile();

  if (CommandLineLocalSession()) {
    NewLine(1);
    PrintText("Returning you to DOS", {.newLine = true});
  } else {
    if (flag == "Y") SayGoodbye();
    if (flag == "G") session.goodbyeRequested = 1;
    // Must come before WriteDropFile, so that the changed line is part of what is written.
    if (session.dropFileType == DropFileType::kUserInfoDat && LogOffRequested(session))
      session.userInfoLine16 = "Y";
    // A failed write does not stop the end: the log-off and the closing of the port still follow.
    if (!WriteDropFile()) {
      ShowLocalError("Error writing System File!!");
      LogFailure("nothing was written back: no drop file was read");
      platform::Pause(4);
    }
  }
  if (LogOffRequested(session)) LogOff();
  // Zero means that no error was recorded during the session; otherwise the last one gets its line
  // here, although the door ends in order.
  if (session.lastErrorNumber != 0) {
    AppendLogLine("Velkor: ERROR # " + NumberStyle(session.lastErrorNumber) + " AT LINE " +
                  NumberStyle(session.lastErrorCheckpoint) + LogStamp());
  }
  if (!IsLocalSession(session)) {
    // Needed here too, because LogOff, which also disarms, runs only on request.
    platform::DisarmCarrierLoss();
    platform::PortClose();
  }
  throw ProgramExit{ExitCode()};
}

void EndForConfigurationError() {
  platform::DisarmCarrierLoss();
  platform::PortClose();
  SetExitCode(kExitConfigurationError);
  throw ProgramExit{ExitCode()};
}

void ReportError(int16_t errorNumber, int16_t checkpoint) {
  // A file that could not be opened for want of descriptors is no missing file.
  if (errorNumber == kFileNotFound && platform::DescriptorsRanOut()) {
    // Changed before the texts below are made, so that the screen and both logs name the same
    // error. The detail noted here replaces an earlier one and is used up by FaultDescription.
    errorNumber = kTooManyFiles;
    NoteFaultDetail("the door ran out of file descriptors opening " +
                    platform::LastFileLookedFor() + " (raise the BBS's limit, ulimit -n)");
  }
  // Has no effect when a reason for the end was already noted.
  NoteSessionEnd("fault");
  const std::string place = TakeFaultPlace();
  std::string description = FaultDescription(errorNumber, ErrorText(errorNumber), checkpoint);
  ShowLocalError("");
  platform::Screen().SetAttribute(0x8C);  // blinking light red
  WriteLocal(20, 20, ErrorText(errorNumber));
  platform::Screen().SetAttribute(0x0F);
  WriteLocal(0, 0, "  Aborting.......\r\n");
  platform::Display().Refresh();
  // Leaves the message up for about two seconds (20 waits of 100 ms), or until a key is pressed.
  for (int tick = 0; tick < 20; ++tick) {
    if (!platform::Display().ReadKey().empty()) break;
    platform::CurrentClock().Sleep(std::chrono::milliseconds(100));
  }
  AppendLogLine("Velkor: ERROR # " + NumberStyle(errorNumber) + " in Line" +
                NumberStyle(checkpoint) + LogStamp());
  if (!place.empty()) AppendLogLine("Velkor: " + place);
  LogFailure(description);
  SetExitCode(kExitRunTimeFault);
  throw ProgramExit{ExitCode()};
}
