// The one process-wide record of the caller and the running session, and the door framework's
// state that lives beside it. Every subsystem reads and writes it by field name through
// Session(); tests start from a clean record with ResetSession().
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dropfile/drop_file_type.h"

struct SessionRecord {
  // Identity of the caller.
  std::string userName;
  std::string firstName;
  std::string lastName;
  std::string aliasName;
  std::string callerCity;
  std::string homePhone;
  std::string dataPhone;
  std::string password;
  std::string birthDate;
  int16_t userRecordNumber = 0;
  int16_t isSysop = 0;  // 1/0
  int32_t securityLevel = 0;
  std::string expertMode;
  std::string defaultProtocol;
  int16_t pageLength = 0;
  std::string userComment;
  std::string expirationDate;
  std::string conferenceList;
  std::string conferenceNumber;

  // Connection.
  std::string connectSpeed;
  std::string portSpeed;
  int16_t comPort = 0;
  std::string comPortText;
  int16_t localMode = 0;  // 1/0
  int16_t errorCorrecting = 0;
  int16_t dataBits = 0;
  int16_t nodeNumber = 0;

  // Terminal. Flags -1/0.
  int16_t ansiDetected = 0;
  int16_t graphicsMode = 0;
  std::string graphicsText;
  int16_t defaultColor = 0;

  // Time, in whole minutes unless stated.
  int16_t minutesAtEntry = 0;
  int16_t minutesLeft = 0;
  int16_t minutesAdjust = 0;
  int16_t minutesUsed = 0;
  std::string logonTimeText;
  int16_t logonMinute = 0;
  int16_t startMinute = 0;
  int16_t nowMinute = 0;
  int16_t minutesInDoor = 0;
  int16_t timeAllowed = 0;
  int16_t timeCredits = 0;
  int16_t elapsedMinutesToday = 0;
  std::string lastCallDate;
  std::string lastCallTime;
  std::string eventTime;
  std::string secondsLeftText;
  int32_t logonSeconds = 0;

  // Statistics.
  int16_t timesOn = 0;
  int32_t totalUploads = 0;
  int32_t totalDownloads = 0;
  int32_t totalUploadK = 0;
  int32_t totalDownloadK = 0;
  int32_t downloadKToday = 0;
  int32_t dailyDownloadLimitK = 0;
  int32_t filesDownloadedToday = 0;
  int16_t maxDailyFiles = 0;
  int32_t downloadLimitBytes = 0;
  int32_t downloadBytesToday = 0;
  int16_t doorsOpened = 0;
  int16_t messagesLeft = 0;
  std::string lastNewScanDate;

  // Sysop toggles. Flags -1/0.
  int16_t screenDisplay = 0;
  int16_t printerOn = 0;
  int16_t pageBell = 0;
  int16_t callerAlarm = 0;
  std::string sysopNextFlag;
  std::string nodeChatStatus;

  // BBS, configuration and drop file.
  std::string dropFilePath;
  DropFileType dropFileType = DropFileType::kLocal;
  std::string bbsName;
  std::string sysopFirstName;
  std::string sysopLastName;
  std::string sysopName;
  std::string dropBbsName;
  std::string bbsSoftware;  // DOOR32.SYS: the BBS software and its version
  int16_t commType = 0;     // DOOR32.SYS: 0 local, 1 serial, 2 telnet
  std::string dropSysopName;
  std::string dropSysopFirstName;
  std::string dropSysopLastName;
  std::string mainPath;
  std::string genPath;
  int16_t recordLocking = 0;  // 1/0
  std::string recordLockingText;
  std::string usersFilePath;
  std::string callerLogPath;
  std::string languageText;
  int16_t usersSysVersion = 0;
  std::string commandLine;

  // Program identity.
  std::string programTitle;
  std::string programShortName;
  std::string programVersion;

  // Session end.
  int16_t goodbyeRequested = 0;  // 1/0
  std::string userInfoLine16;

  // Pass-through fields: one line or field of one format, written back unchanged.
  std::string callInfoLine10, callInfoLine27, callInfoLine36;
  std::string callInfoLine24, callInfoLine28, callInfoLine32, callInfoLine34;
  int32_t callInfoLine16Value = 0;
  std::string doorSysSpeedLine;
  std::string lastCallStamp, connectionText;
  std::string logonStamp;
  std::string dorinfoSpeedLine;
  std::string extraLastLine;
  std::string sfLine9, sfLine17, sfLine18, sfLine19, sfLine20, sfLine22, sfLine23, sfGraphicsText;
  int32_t sfLine8Value = 0, sfLine16Value = 0, sfLine25Value = 0;
  std::string userInfoLine9, userInfoLine12;
  int16_t userInfoNumber10 = 0;
  int16_t userInfoNumber11 = 0, userInfoNumber13 = 0;
  int32_t userInfoNumber17 = 0, userInfoNumber18 = 0;
  std::string triBbsLine15;
  std::string ansiNgText;
  int32_t usersSysValue224 = 0;
  int16_t usersSysValue250 = 0;
  int32_t usersSysLong228 = 0, usersSysLong232 = 0;
  int16_t usersSysByte236 = 0;

  // Raw PCBoard records, kept so that the writers change a few fields and write them back whole.
  std::array<uint8_t, 128> pcboardSysRecord{};
  std::array<uint8_t, 400> usersFileRecord{};
  std::array<uint8_t, 285> usersSysRecord{};  // 258 bytes used below version 1500

  // Score module.
  std::string bulletinPath;

  // Output channel and status line.
  int16_t cursorRow = 0;
  int16_t cursorColumn = 0;
  int16_t helpLineShown = 0;
  int16_t literalNextPrint = 0;

  // Door start-up and the serial port.
  std::string programArguments;  // the command line as the door sees it
  std::vector<std::string> configurationLines;
  size_t nextConfigurationLine = 0;
  int16_t useFossil = 0;
  // DOOR32.SYS: the caller is on the inherited descriptor callerHandle (1/0).
  int16_t callerOnHandle = 0;
  int32_t callerHandle = 0;
  // Why the caller's connection is the one it is, when the door chose between two (for the
  // session log); empty when there was nothing to choose.
  std::string connectionReason;
  int16_t telnetOff = 0;           // 1/0: "/RAW"
  int16_t telnetOn = 0;            // 1/0: "/TELNET"
  std::string connectWord;         // "/CONNECT:[HOST:]PORT" as typed; empty without one
  int16_t characterSetOption = 0;  // "/UTF8" 1, "/CP437" 2; 0: the terminal is asked
  int16_t irqNumber = 0;
  int16_t fossilStatus = 0;
  int16_t exitOnCarrierLoss = 0;
  int16_t carrierLost = 0;
  std::string savedDropFilePath;
  std::string crlf;
  std::string escapeChar;
  std::string blankChar;
  std::string backspaceChar;

  // Caller input.
  std::string inputText;
  int16_t noFinalNewLine = 0;
  int16_t keyCode = 0;
  int32_t lastKeyTime = 0;
  int16_t arrowKeysMode = 0;
  int16_t allowHighAscii = 0;
  int16_t chatActive = 0;
  // A prompt that gave up saw no key, so the next one does not start the keyboard time-out
  // again: a caller who has left the keyboard at a prompt that is asked again and again (the
  // menu gives up every 160 seconds) is still let go 300 seconds after the last key.
  bool lastInputTimedOut = false;

  // Time supervision and session end.
  int16_t keyboardTimeoutSeconds = 0;
  int16_t lastErrorNumber = 0;
  int16_t lastErrorCheckpoint = 0;
  int exitCode = 0;
  // For the session log: what the next run-time fault was about, and how the session ends (the
  // first reason noted). For the error log too: where in a file the sysop writes it was.
  std::string faultDetail;
  std::string faultPlace;
  std::string endReason;

  // The game: the caller's score of this run, and the graphics mode the caller came with.
  int32_t totalScore = 0;
  int16_t savedGraphicsMode = 0;
  bool operator==(const SessionRecord&) const = default;
};

SessionRecord& Session();
void ResetSession();

// Makes the program end with code, whatever code it would otherwise end with.
void SetExitCode(int code);
// The exit code the program ends with.
int ExitCode();

// The session's minute counters (nowMinute, minutesInDoor, minutesUsed, minutesLeft) from the
// clock, counting on past midnight.
void RecomputeTimeCounters();
// The minutesLeft that RecomputeTimeCounters gives when the clock shows minuteOfDay.
int16_t MinutesLeftAt(int minuteOfDay);

// The flags read by name. The record keeps the values that the drop files and their writers use
// (-1/0, or 1/0 for localMode, useFossil and goodbyeRequested); these say what each one means.
inline bool IsLocalSession(const SessionRecord& session) { return session.localMode == 1; }
inline bool LocalDisplayOn(const SessionRecord& session) { return session.screenDisplay == -1; }
inline bool HasAnsi(const SessionRecord& session) { return session.ansiDetected == -1; }
inline bool HasColour(const SessionRecord& session) { return session.graphicsMode == -1; }
inline bool UsesFossil(const SessionRecord& session) { return session.useFossil == 1; }
inline bool LogOffRequested(const SessionRecord& session) { return session.goodbyeRequested == 1; }
