#include "door/door_start_up.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>

#include "door/command_line.h"
#include "door/door_directory_check.h"
#include "door/session_end.h"
#include "door/session_log.h"
#include "door/supervision.h"
#include "dropfile/drop_files.h"
#include "dropfile/session_record.h"
#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/dos_text.h"
#include "platform/input_wait.h"
#include "platform/local_display.h"
#include "platform/run_time_fault.h"
#include "platform/send_wait.h"
#include "platform/serial_port.h"
#include "platform/tcp_connect.h"
#include "platform/text_screen.h"
#include "screen/print_text.h"
#include "screen/screen_primitives.h"
#include "screen/status_line.h"

namespace {

// The configuration's and the command line's numbers, in a 16-bit field.
int16_t LeadingValue(std::string_view text) {
  return platform::ClampedTo<int16_t>(platform::LeadingFloatingNumber(text));
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string SixDigitDate() {
  std::string date = platform::ClockDateText();  // mm-dd-yyyy
  return date.substr(0, 2) + date.substr(3, 2) + date.substr(8, 2);
}

void LocalBell() { platform::Screen().Bell(); }

void ShowLocalLines(const std::vector<std::string>& lines) {
  LocalBell();
  WriteLocal(0, 0, "\r\n");
  for (const std::string& line : lines) WriteLocal(0, 0, line + "\r\n");
}

// Less than a second, so that a BBS that does not listen is reported within two.
constexpr std::chrono::milliseconds kConnectWait{900};

void FillLocalSession() {
  SessionRecord& session = Session();
  session.userName = "SysOp";
  session.firstName = "SysOp";
  session.minutesAtEntry = 999;
  session.timesOn = 1;
  session.bbsName = "Local";
  session.comPort = 1;
  session.isSysop = 1;
  session.localMode = 1;
  session.nodeNumber = 1;
  session.screenDisplay = -1;
  session.logonTimeText = platform::ClockHoursMinutes();
  session.logonMinute = platform::MinuteOfDay(session.logonTimeText);
  session.lastCallDate = SixDigitDate();
  session.connectSpeed = "LOCAL";
  session.portSpeed = "LOCAL";
  session.ansiDetected = -1;
  session.graphicsMode = -1;
}

void ReadConfigurationFile() {
  SessionRecord& session = Session();
  OpenConfigurationFile(session.commandLine);

  std::string error;
  std::optional<std::string> dropFilePath = ExpandPlaceholders(
      platform::UpperCase(platform::TrimBlanks(ReadConfigurationLine())),
      [](const std::string& name) { return std::getenv(name.c_str()); }, error);
  if (!dropFilePath) {
    std::string message = "Configuration error in " + session.commandLine + ": " + error + ".";
    ShowLocalLines({"Configuration error!  Line 1 of " + session.commandLine + ":", error + "."});
    NoteSessionEnd("configuration error");
    LogFailure(message);
    platform::Pause(3);
    EndForConfigurationError();
  }
  session.dropFilePath = *dropFilePath;
  session.bbsName = platform::TrimBlanks(ReadConfigurationLine());
  session.sysopFirstName = platform::TrimBlanks(ReadConfigurationLine());
  session.sysopLastName = platform::TrimBlanks(ReadConfigurationLine());
  session.sysopName = session.sysopFirstName + " " + session.sysopLastName;
}

// Lines 5 and 6 of the configuration: the port and the node of a GTUSER.BBS system.
void ReadPortLines() {
  SessionRecord& session = Session();
  if (!ConfigurationAtEnd()) {
    session.comPortText = platform::TrimBlanks(ReadConfigurationLine());
    session.comPort = LeadingValue(session.comPortText);
    if (!ConfigurationAtEnd())
      session.nodeNumber = LeadingValue(platform::TrimBlanks(ReadConfigurationLine()));
  }
  if (session.comPort < 1) session.comPort = 1;
  if (session.nodeNumber < 1) session.nodeNumber = 1;
}

void ReadDropFile() {
  const DropFileKind* kind = DropFileKindOfPath(Session().dropFilePath);
  if (kind == nullptr) {
    ShowLocalLines({"Configuration error!  You must specify the path to one of the following:",
                    "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,",
                    "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS or TRIBBS.SYS"});
    NoteSessionEnd("configuration error");
    LogFailure("Configuration error in " + Session().commandLine + ": the drop file " +
               Session().dropFilePath + " is of no kind the door knows");
    platform::Pause(3);
    EndForConfigurationError();
  }
  if (kind->portFromConfiguration) ReadPortLines();
  ::ReadDropFile(kind->type);
}

[[noreturn]] void ConnectionError(const std::string& reason) {
  ShowLocalLines({"Configuration error!  " + Session().connectWord + ":", reason + "."});
  NoteSessionEnd("configuration error");
  LogFailure("Configuration error: " + reason);
  if (platform::Display().Attached()) platform::Pause(1);
  EndForConfigurationError();
}

bool IsPortNumber(const std::string& text) {
  if (text.empty() || text.size() > 5 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  int port = std::stoi(text);
  return port >= 1 && port <= 65535;
}

// "/CONNECT:[HOST:]PORT": the BBS listens there for the door to connect (ENiGMA's socket doors);
// the connection is the caller's, plain TCP unless "/TELNET" is given too.
void ConnectToBbs() {
  SessionRecord& session = Session();
  std::string target = session.connectWord.substr(std::string_view("/CONNECT:").size());
  size_t colon = target.rfind(':');
  std::string host = colon == std::string::npos ? "127.0.0.1" : target.substr(0, colon);
  std::string port = colon == std::string::npos ? target : target.substr(colon + 1);
  if (host.empty() || !IsPortNumber(port)) ConnectionError(session.connectWord + " names no port");
  std::string error;
  int fd = platform::ConnectTcp(host, port, kConnectWait, error);
  if (fd < 0) {
    ConnectionError("the connection to " + host + " port " + port + " failed: " + error);
  }
  session.useFossil = 1;
  session.callerOnHandle = 1;
  session.callerHandle = fd;
  session.localMode = 0;
  session.comPort = std::max<int16_t>(session.comPort, 1);
  if (session.telnetOn != 1) session.telnetOff = 1;
  session.connectionReason = session.connectWord;
}

void ReadCommandLine(bool& localSession) {
  SessionRecord& session = Session();
  std::string path = CommandLinePath();
  std::string options = CommandLineOptions();

  if (options.find_first_of("/*") != std::string::npos) {
    if (options.find("%IRQ%") != std::string::npos) {
      session.irqNumber = LeadingValue(EnvironmentValue("IRQ"));
    } else {
      size_t slash = options.find('/');
      size_t from = slash == std::string::npos ? 0 : slash + 1;
      session.irqNumber = LeadingValue(options.substr(from, 2));
    }
  }
  if (options.find("/FD") != std::string::npos) session.useFossil = 1;
  if (options.find("/RAW") != std::string::npos) session.telnetOff = 1;
  if (options.find("/TELNET") != std::string::npos) session.telnetOn = 1;
  session.connectWord = CommandLineConnectWord();
  if (options.find("/UTF8") != std::string::npos) {
    session.characterSetOption = 1;
  } else if (options.find("/CP437") != std::string::npos) {
    session.characterSetOption = 2;
  }
  session.commandLine = path;
  localSession = CommandLineLocalSession();
}

}  // namespace

int16_t FileExists(std::string_view name) {
  size_t end = name.find('\0');
  name = name.substr(0, std::min<size_t>(end == std::string_view::npos ? name.size() : end, 79));
  int error = platform::DosOpenError(name);
  if (error == 0) return -1;
  // Like the PC's quiet critical-error handler, anything worse than a missing file is kept, and
  // the session end logs it.
  if (error != kFileNotFound && error != kPathNotFound && error != kBadFileName) {
    Session().lastErrorNumber = static_cast<int16_t>(error);
    Session().lastErrorCheckpoint = 4;
  }
  return 0;
}

void DosVersion(int16_t& major, int16_t& minor) {
  major = 5;
  minor = 0;
}

void DoorStartUp() {
  platform::InstallCarrierLossHandler(HandleCarrierLoss);
  platform::InstallSendStallCheck(SendStalledTooLong);
  SessionRecord& session = Session();
  int16_t major = 0;
  int16_t minor = 0;
  DosVersion(major, minor);
  if (major < 3) {
    ShowLocalLines({"This program requires the use of DOS 3.x and above!!"});
    LocalBell();
    platform::Pause(3);
    EndSession("N");
  }

  session.minutesAdjust = 0;
  session.crlf = "\r\n";
  session.escapeChar = "\x1b";
  session.blankChar = " ";
  session.backspaceChar = "\b";
  session.startMinute = platform::ClockMinuteOfDay();
  session.lastKeyTime = platform::SecondsSinceMidnight();
  session.arrowKeysMode = 0;
  session.exitOnCarrierLoss = 1;
  session.carrierLost = 0;
  session.cursorRow = 1;
  session.cursorColumn = 1;

  bool localSession = false;
  ReadCommandLine(localSession);
  if (localSession) {
    FillLocalSession();
  } else {
    session.commandLine = platform::TrimBlanks(session.commandLine);
    if (session.commandLine.empty()) {
      ShowLocalError("No Configuration file has been specified!");
      NoteSessionEnd("configuration error");
      LogFailure("no configuration file has been specified");
      platform::Pause(3);
      EndForConfigurationError();
    }
    ReadConfigurationFile();
    ReadDropFile();
  }

  if (session.firstName.empty()) {
    size_t blank = session.userName.find(' ');
    if (blank != std::string::npos) session.firstName = session.userName.substr(0, blank);
  }
  session.localMode = session.connectSpeed == "LOCAL" ? 1 : 0;
  if (!localSession && !session.connectWord.empty()) ConnectToBbs();
  // "/FD" is the sysop's own word that the caller is on standard input and output: it stands
  // over a drop file that tells of a logon at the BBS's console (COM0:).
  if (!localSession && UsesFossil(session) && IsLocalSession(session)) {
    session.localMode = 0;
    session.comPort = std::max<int16_t>(session.comPort, 1);
    session.connectionReason = "/FD, although the drop file tells of a local logon";
  }

  DrawStatusLine();
  session.cursorRow = static_cast<int16_t>(platform::Screen().CursorRow());
  session.cursorColumn = static_cast<int16_t>(platform::Screen().CursorColumn());
  if (!IsLocalSession(session)) {
    platform::SetCallerDescriptor(session.callerOnHandle == 1 ? session.callerHandle : -1);
    platform::SetTelnetOnSockets(session.telnetOff == 0);
    // A socket that a drop file names was negotiated by the BBS that handed it over.
    platform::SetTelnetNegotiation(session.callerOnHandle != 1 || !session.connectWord.empty());
    platform::SetCallerUtf8(session.characterSetOption == 1);
    OpenCallerPort();
    platform::ArmCarrierLoss();
  }
  LogSessionStart();
  RequireWritableDoorDirectory();
}
