// The line-oriented drop files: each fixture is read, its fields checked, and the file written
// back and compared byte for byte with what the BBS must find.
#include <sys/resource.h>

#include <cctype>
#include <csignal>

#include "dropfile/drop_files.h"
#include "platform/run_time_fault.h"
#include "platform/text_screen.h"
#include "support/unprivileged.h"
#include "text_drop_file_test_support.h"

namespace text_drop_file_test {
namespace {

namespace fs = std::filesystem;

// What the start-up does for USERINFO.DAT: the DOOR.SYS of the same directory first.
void ReadUserInfoWithDoorSys() {
  SessionRecord& session = Session();
  std::string userInfoPath = session.dropFilePath;
  session.dropFilePath = userInfoPath.substr(0, userInfoPath.size() - 12) + "DOOR.SYS";
  ReadDoorSys();
  session.dropFilePath = userInfoPath;
  ReadUserInfo();
}

struct RoundTripCase {
  std::string name;
  std::string fixture;       // <fixture>.txt is read, <fixture>.expected is what is written
  std::string dropFileName;  // the name in the drop-file directory
  void (*read)();
  void (*write)();
  void (*check)(const SessionRecord& session);
  std::string companionName = "";  // another drop file read with it, never written
  std::string companionFixture = "";
};

const RoundTripCase kRoundTrips[] = {
    {"DoorSys52Lines", "door_sys_52", "DOOR.SYS", ReadDoorSys, WriteDoorSys,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.dropFileType, 3);
       EXPECT_EQ(s.comPortText, "COM1:");
       EXPECT_EQ(s.comPort, 1);
       EXPECT_EQ(s.connectSpeed, "38400");
       EXPECT_EQ(s.localMode, 0);
       EXPECT_EQ(s.nodeNumber, 2);
       EXPECT_EQ(s.screenDisplay, -1);
       EXPECT_EQ(s.printerOn, 0);
       EXPECT_EQ(s.pageBell, -1);
       EXPECT_EQ(s.userName, "JOHN DOE");
       EXPECT_EQ(s.callerCity, "Malm\x94, Sweden");
       EXPECT_EQ(s.securityLevel, 100);
       EXPECT_EQ(s.timesOn, 42);
       EXPECT_EQ(s.lastCallDate, "03-14-94");
       EXPECT_EQ(s.minutesAtEntry, 90);
       EXPECT_EQ(s.graphicsText, "GR");
       EXPECT_EQ(s.graphicsMode, -1);
       EXPECT_EQ(s.conferenceNumber, "5");
       EXPECT_EQ(s.userRecordNumber, 17);
       EXPECT_EQ(s.isSysop, 0);
       EXPECT_EQ(s.dailyDownloadLimitK, 1000);
       EXPECT_EQ(s.mainPath, "C:\\BBS\\");
       EXPECT_EQ(s.errorCorrecting, 1);
       EXPECT_EQ(s.recordLocking, 0);
       EXPECT_EQ(s.logonTimeText, "20:15");
       EXPECT_EQ(s.logonMinute, 20 * 60 + 15);
       EXPECT_EQ(s.totalDownloadK, 2500);
       EXPECT_EQ(s.messagesLeft, 34);
     }},
    {"DoorSys32LinesLocalLfOnly", "door_sys_32_local", "DOOR.SYS", ReadDoorSys, WriteDoorSys,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.comPort, 0);
       EXPECT_EQ(s.localMode, 1);
       EXPECT_EQ(s.connectSpeed, "LOCAL");
       EXPECT_EQ(s.doorSysSpeedLine, "38400");
       EXPECT_EQ(s.minutesAtEntry, 32767);  // "unlimited" 99999 clamped, never negative
       EXPECT_EQ(s.isSysop, 1);
       EXPECT_EQ(s.mainPath, "");
       EXPECT_EQ(s.logonTimeText, "21:07");
       EXPECT_EQ(s.logonMinute, 21 * 60 + 7);
     }},
    {"DoorSys31LinesPortWithoutColon", "door_sys_31", "door.sys", ReadDoorSys, WriteDoorSys,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.comPort, 1);
       EXPECT_EQ(s.localMode, 0);
       EXPECT_EQ(s.lastCallDate, "02-28-95");
       EXPECT_EQ(s.graphicsMode, -1);
       EXPECT_EQ(s.dailyDownloadLimitK, 4);
       EXPECT_EQ(s.birthDate, "");
     }},
    {"CallInfo36Lines", "callinfo_bbs", "CALLINFO.BBS", ReadCallInfo, WriteCallInfo,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.dropFileType, 4);
       EXPECT_EQ(s.connectSpeed, "2400");
       EXPECT_EQ(s.localMode, 0);
       EXPECT_EQ(s.graphicsMode, -1);
       EXPECT_EQ(s.isSysop, 1);
       EXPECT_EQ(s.minutesAtEntry, 45);
       EXPECT_EQ(s.minutesUsed, 15);
       EXPECT_EQ(s.logonTimeText, "20:15");
       EXPECT_EQ(s.logonMinute, 20 * 60 + 15);
       EXPECT_EQ(s.lastCallDate, "05-10-95");
       EXPECT_EQ(s.callInfoLine16Value, 77);
       EXPECT_EQ(s.comPort, 2);
       EXPECT_EQ(s.portSpeed, "38400");
       EXPECT_EQ(s.errorCorrecting, -1);
       EXPECT_EQ(s.nodeNumber, 3);
       EXPECT_EQ(s.screenDisplay, -1);
     }},
    {"CallInfoWithoutOptionalLines", "callinfo_bbs_short", "CALLINFO.BBS", ReadCallInfo,
     WriteCallInfo,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.connectSpeed, "LOCAL");
       EXPECT_EQ(s.localMode, 1);
       EXPECT_EQ(s.comPort, 1);
       EXPECT_EQ(s.portSpeed, "");
       EXPECT_EQ(s.nodeNumber, 1);
       EXPECT_EQ(s.errorCorrecting, 0);
       EXPECT_EQ(s.logonTimeText, "21:00");
     }},
    {"Dorinfo2With13Lines", "dorinfo2_def", "DORINFO2.DEF", ReadDorinfo, WriteDorinfo,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.dropFileType, 6);
       EXPECT_EQ(s.dropBbsName, "THE TAVOLIAN BBS");
       EXPECT_EQ(s.comPort, 1);
       EXPECT_EQ(s.localMode, 0);
       EXPECT_EQ(s.connectSpeed, "38400");
       EXPECT_EQ(s.portSpeed, "38400");
       EXPECT_EQ(s.userName, "JOHN DOE");
       EXPECT_EQ(s.graphicsMode, -1);
       EXPECT_EQ(s.securityLevel, 100);
       EXPECT_EQ(s.minutesAtEntry, 60);
       EXPECT_EQ(s.extraLastLine, "EXTRA");
       EXPECT_EQ(s.nodeNumber, 2);
       EXPECT_EQ(s.timesOn, 1);
       EXPECT_EQ(s.lastCallDate, "01-01-80");
       EXPECT_EQ(s.logonTimeText, "21:07");
     }},
    {"DorinfoWithoutDigitLocal", "dorinfo_def_local", "DORINFO.DEF", ReadDorinfo, WriteDorinfo,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.nodeNumber, 1);
       EXPECT_EQ(s.localMode, 1);
       EXPECT_EQ(s.comPort, 0);
       EXPECT_EQ(s.isSysop, 1);
       EXPECT_EQ(s.connectSpeed, "LOCAL");
       EXPECT_EQ(s.userName, "JANE ");
       EXPECT_EQ(s.graphicsMode, 0);
     }},
    {"Dorinfo3BareSpeed", "dorinfo3_def", "DORINFO3.DEF", ReadDorinfo, WriteDorinfo,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.nodeNumber, 3);
       EXPECT_EQ(s.comPort, 2);
       EXPECT_EQ(s.connectSpeed, "19200");
     }},
    {"SfDoors", "sfdoors_dat", "SFDOORS.DAT", ReadSfDoors, WriteSfDoors,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.dropFileType, 7);
       EXPECT_EQ(s.userRecordNumber, 17);
       EXPECT_EQ(s.connectSpeed, "14400");
       EXPECT_EQ(s.comPort, 2);
       EXPECT_EQ(s.ansiDetected, -1);
       EXPECT_EQ(s.graphicsMode, -1);
       EXPECT_EQ(s.logonSeconds, 36300);
       EXPECT_EQ(s.logonTimeText, "10:5");
       EXPECT_EQ(s.logonMinute, 21 * 60 + 7);
       EXPECT_EQ(s.errorCorrecting, 1);
       EXPECT_EQ(s.nodeNumber, 4);
       EXPECT_EQ(s.lastCallDate, "05-14-95");
       EXPECT_EQ(s.callerCity, "Springfield");
     }},
    {"UserInfoOverDoorSys", "userinfo_dat", "USERINFO.DAT", ReadUserInfoWithDoorSys, WriteUserInfo,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.dropFileType, 8);
       EXPECT_EQ(s.userName, "JOHN DOE");
       EXPECT_EQ(s.connectSpeed, "14400");
       EXPECT_EQ(s.errorCorrecting, 1);
       EXPECT_EQ(s.logonTimeText, "20:15");
       EXPECT_EQ(s.minutesAtEntry, 50);
       EXPECT_EQ(s.aliasName, "Johnny");
       EXPECT_EQ(s.userInfoNumber17, 100000);
       EXPECT_EQ(s.callerCity, "Malm\x94, Sweden");  // from the DOOR.SYS
       EXPECT_EQ(s.securityLevel, 100);
     },
     "DOOR.SYS", "door_sys_52"},
    {"TriBbsUntrimmed", "tribbs_sys", "TRIBBS.SYS", ReadTriBbs, WriteTriBbs,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.dropFileType, 10);
       EXPECT_EQ(s.isSysop, 1);
       EXPECT_EQ(s.firstName, "JOHN");
       EXPECT_EQ(s.expertMode, "N");
       EXPECT_EQ(s.ansiDetected, -1);
       EXPECT_EQ(s.connectSpeed, "0 ");  // not local: the line keeps its blank
       EXPECT_EQ(s.portSpeed, "0 ");
       EXPECT_EQ(s.errorCorrecting, 0);
       EXPECT_EQ(s.sysopName, "JANE Q SYSOP");
       EXPECT_EQ(s.sysopFirstName, "JANE");
       EXPECT_EQ(s.sysopLastName, "Q SYSOP");
       EXPECT_EQ(s.nodeNumber, 2);
       EXPECT_EQ(s.lastCallDate, "01-01-80");
     }},
    {"TriBbsLocal", "tribbs_sys_local", "TRIBBS.SYS", ReadTriBbs, WriteTriBbs,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.connectSpeed, "LOCAL");
       EXPECT_EQ(s.portSpeed, "LOCAL");
       EXPECT_EQ(s.ansiDetected, 0);
       EXPECT_EQ(s.errorCorrecting, -1);
       EXPECT_EQ(s.sysopName, "JANE");
     }},
};

class RoundTrip : public TextDropFileTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, ReadsTheFieldsAndWritesTheFileBack) {
  const RoundTripCase& c = GetParam();
  fs::path companion;
  if (!c.companionName.empty()) {
    companion = directory / c.companionName;
    WriteBytes(companion, Fixture(c.companionFixture + ".txt"));
  }
  fs::path path = PlaceDropFile(c.dropFileName, Fixture(c.fixture + ".txt"));

  c.read();
  c.check(Session());
  Session().minutesLeft = 42;
  c.write();

  EXPECT_EQ(ReadBytes(path), Fixture(c.fixture + ".expected"));
  if (!companion.empty()) {
    EXPECT_EQ(ReadBytes(companion), Fixture(c.companionFixture + ".txt"));
  }
}

INSTANTIATE_TEST_SUITE_P(TextDropFiles, RoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return info.param.name; });

std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t stop = text.find(end, start);
    lines.push_back(text.substr(start, stop - start));
    start = stop + end.size();
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

struct SpeedCodeCase {
  std::string code;
  std::string connectSpeed;
  int16_t localMode;
};

class CallInfoSpeedCode : public TextDropFileTest,
                          public ::testing::WithParamInterface<SpeedCodeCase> {};

// Every code comes back as it was read, and all 36 lines stay in place.
TEST_P(CallInfoSpeedCode, IsTranslatedAndWrittenBackUnchanged) {
  std::vector<std::string> lines = Lines(Fixture("callinfo_bbs.txt"), "\r\n");
  lines[1] = GetParam().code;
  fs::path path = PlaceDropFile("CALLINFO.BBS", Joined(lines));

  ReadCallInfo();
  EXPECT_EQ(Session().connectSpeed, GetParam().connectSpeed);
  EXPECT_EQ(Session().localMode, GetParam().localMode);
  Session().minutesLeft = 45;
  WriteCallInfo();
  EXPECT_EQ(ReadBytes(path), Joined(lines));
}

INSTANTIATE_TEST_SUITE_P(
    TextDropFiles, CallInfoSpeedCode,
    ::testing::Values(SpeedCodeCase{"0", "2400", 0}, SpeedCodeCase{"1", "300", 0},
                      SpeedCodeCase{"2", "1200", 0}, SpeedCodeCase{"3", "9600", 0},
                      SpeedCodeCase{"4", "19200", 0}, SpeedCodeCase{"5", "LOCAL", 1},
                      SpeedCodeCase{"6", "6", 0}, SpeedCodeCase{"14400", "14400", 0}));

struct RereadCase {
  std::string name;
  std::string fixture;
  size_t line;  // 0-based
  std::string text;
  void (*parse)(std::string_view contents, SessionRecord& record);
  std::string (*contents)(const SessionRecord& record);
  std::string SessionRecord::*field;
  std::string value;             // the field as read
  std::string writtenLine = "";  // the line as written back, when it is not value
};

const RereadCase kRereads[] = {
    {"DoorSysEmptyDate", "door_sys_52", 16, "", ParseDoorSys, DoorSysContents,
     &SessionRecord::lastCallDate, ""},
    {"DoorSysShortDate", "door_sys_52", 16, "1/2/94", ParseDoorSys, DoorSysContents,
     &SessionRecord::lastCallDate, "1/2/94"},
    {"DoorSysLongDate", "door_sys_52", 16, "03/14/1994", ParseDoorSys, DoorSysContents,
     &SessionRecord::lastCallDate, "03-14-94"},
    {"DoorSysNameInControlBytes", "door_sys_52", 9, "\x1b[2JJOHN\x07", ParseDoorSys,
     DoorSysContents, &SessionRecord::userName, "[2JJOHN"},
    {"DorinfoFirstNameOfControlBytes", "dorinfo2_def", 6, "\x01\x02", ParseDorinfo, DorinfoContents,
     &SessionRecord::firstName, ""},
    {"TriBbsNameSplitAtAControlByte", "tribbs_sys", 1,
     "JANE\x1b"
     "DOE",
     ParseTriBbs, TriBbsContents, &SessionRecord::firstName, "JANE", "JANE DOE"},
};

class Reread : public TextDropFileTest, public ::testing::WithParamInterface<RereadCase> {};

// A file written back reads as the record it was written from, names and dates included.
TEST_P(Reread, GivesTheSameRecord) {
  const RereadCase& c = GetParam();
  std::vector<std::string> lines = Lines(Fixture(c.fixture + ".txt"), "\r\n");
  lines[c.line] = c.text;
  SessionRecord read;
  read.dropFilePath = "DORINFO2.DEF";
  SessionRecord again = read;
  c.parse(Joined(lines), read);
  EXPECT_EQ(read.*c.field, c.value);
  read.minutesLeft = read.minutesAtEntry;  // no time has passed

  std::string written = c.contents(read);
  EXPECT_EQ(Lines(written, "\r\n").at(c.line), c.writtenLine.empty() ? c.value : c.writtenLine);
  c.parse(written, again);
  again.minutesLeft = again.minutesAtEntry;
  EXPECT_TRUE(again == read);
  EXPECT_EQ(c.contents(again), written);
}

INSTANTIATE_TEST_SUITE_P(TextDropFiles, Reread, ::testing::ValuesIn(kRereads),
                         [](const auto& info) { return info.param.name; });

struct GtUserCase {
  std::string line;
  platform::LocalTime clock;
  int32_t securityLevel;
  std::string userName;
  int16_t isSysop;
  std::string connectSpeed;
  std::string portSpeed;
  int16_t localMode;
  int16_t graphicsMode;
  std::string lastCallDate;
  std::string logonTimeText;
  int16_t minutesAtEntry;
};

class GtUser : public TextDropFileTest, public ::testing::WithParamInterface<GtUserCase> {};

TEST_P(GtUser, FindsTheFieldsByTheirBlanks) {
  const GtUserCase& c = GetParam();
  clock.time = c.clock;
  PlaceDropFile("GTUSER.BBS", "  " + c.line + "  \r\n");

  ReadGtUser();
  const SessionRecord& s = Session();
  EXPECT_EQ(s.dropFileType, 9);
  EXPECT_EQ(s.securityLevel, c.securityLevel);
  EXPECT_EQ(s.userName, c.userName);
  EXPECT_EQ(s.isSysop, c.isSysop);
  EXPECT_EQ(s.connectSpeed, c.connectSpeed);
  EXPECT_EQ(s.portSpeed, c.portSpeed);
  EXPECT_EQ(s.localMode, c.localMode);
  EXPECT_EQ(s.graphicsMode, c.graphicsMode);
  EXPECT_EQ(s.lastCallDate, c.lastCallDate);
  EXPECT_EQ(s.logonTimeText, c.logonTimeText);
  EXPECT_EQ(s.minutesAtEntry, c.minutesAtEntry);
  EXPECT_EQ(s.screenDisplay, -1);
}

constexpr platform::LocalTime kEvening{1995, 5, 14, 21, 7, 45};
constexpr platform::LocalTime kAfterMidnight{1995, 5, 15, 0, 5, 0};

INSTANTIATE_TEST_SUITE_P(
    TextDropFiles, GtUser,
    ::testing::Values(GtUserCase{"a JOHN DOE 12 2400,14400 ANSI 05-10-95 60 90 SY 20:30", kEvening,
                                 26, "JOHN DOE", 1, "14400", "2400", 0, -1, "05-10-95", "20:30",
                                 60 - 37},
                      GtUserCase{"0 ANN ; 3 LOCAL MONO 05-11-95 45 30 X 21:00", kEvening, 62,
                                 "ANN  ", 0, "LOCAL", "", 1, 0, "05-11-95", "21:00", 30 - 7},
                      GtUserCase{"# BOB SMITH 1 9600 ANSI 01-01-95 10 20 - 21:07", kEvening, 63,
                                 "BOB SMITH", 0, "9600", "", 0, -1, "01-01-95", "21:07", 10},
                      GtUserCase{"Z BOB SMITH 1 9600 ANSI 01-01-95 10 20 - 21:07", kEvening, 27,
                                 "BOB SMITH", 0, "9600", "", 0, -1, "01-01-95", "21:07", 10},
                      GtUserCase{"9 BOB SMITH 1 9600 ANSI 01-01-95 10 20 - 21:07", kEvening, 53,
                                 "BOB SMITH", 0, "9600", "", 0, -1, "01-01-95", "21:07", 10},
                      // Logged on before midnight: 15 minutes have passed, not minus 1425.
                      GtUserCase{"A CARL JONES 1 2400 ANSI 01-01-95 60 60 - 23:50", kAfterMidnight,
                                 52, "CARL JONES", 0, "2400", "", 0, -1, "01-01-95", "23:50", 45}));

class GtUserFault : public TextDropFileTest, public ::testing::WithParamInterface<std::string> {};

// Too few blanks to cut the line into its fields: a fault, and the record is left as it was.
TEST_P(GtUserFault, FaultsWithoutTouchingTheRecord) {
  PlaceDropFile("GTUSER.BBS", GetParam());
  try {
    ReadGtUser();
    FAIL() << "no fault";
  } catch (const RunTimeFault& fault) {
    EXPECT_EQ(fault.errorNumber, 5);
    EXPECT_EQ(fault.checkpoint, 45);
  }
  EXPECT_EQ(Session().dropFileType, 0);
  EXPECT_EQ(Session().userName, "");
}

INSTANTIATE_TEST_SUITE_P(TextDropFiles, GtUserFault,
                         ::testing::Values("a JOHN DOE\r\n", "",
                                           "a JOHN DOE 12 2400 ANSI 05-10-95 60 90\r\n"));

// A file name as a test name: DOOR.SYS gives DOORSYS.
std::string Alphanumeric(std::string name) {
  std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
  return name;
}

struct MissingFileCase {
  std::string name;
  void (*read)();
  int16_t checkpoint;
};

class MissingDropFile : public TextDropFileTest,
                        public ::testing::WithParamInterface<MissingFileCase> {};

TEST_P(MissingDropFile, ShowsTheMessageWaitsAndFaults) {
  Session().dropFilePath = (directory / GetParam().name).string();
  platform::Screen().Reset();
  int bells = platform::Screen().BellCount();
  try {
    GetParam().read();
    FAIL() << "no fault";
  } catch (const RunTimeFault& fault) {
    EXPECT_EQ(fault.errorNumber, 53);
    EXPECT_EQ(fault.checkpoint, GetParam().checkpoint);
  }
  std::string shown;
  for (int column = 20; column < 20 + 27; ++column) {
    platform::Cell cell = platform::Screen().At(19, column);
    shown += static_cast<char>(cell.character);
    EXPECT_EQ(cell.attribute, 12);
  }
  EXPECT_EQ(shown, "Error reading System File!!");
  EXPECT_EQ(platform::Screen().BellCount(), bells + 1);
  EXPECT_GE(clock.slept, std::chrono::milliseconds(3900));
  EXPECT_EQ(Session().dropFileType, 0);
}

INSTANTIATE_TEST_SUITE_P(TextDropFiles, MissingDropFile,
                         ::testing::Values(MissingFileCase{"DOOR.SYS", ReadDoorSys, 30},
                                           MissingFileCase{"CALLINFO.BBS", ReadCallInfo, 20},
                                           MissingFileCase{"DORINFO1.DEF", ReadDorinfo, 40},
                                           MissingFileCase{"GTUSER.BBS", ReadGtUser, 45},
                                           MissingFileCase{"SFDOORS.DAT", ReadSfDoors, 120},
                                           MissingFileCase{"TRIBBS.SYS", ReadTriBbs, 73},
                                           MissingFileCase{"USERINFO.DAT", ReadUserInfo, 75},
                                           MissingFileCase{"DOOR32.SYS", ReadDoor32Sys, 32}),
                         [](const auto& info) { return Alphanumeric(info.param.name); });

struct WriterCase {
  std::string name;
  void (*write)();
  int16_t checkpoint;
};

class WriteFailure : public TextDropFileTest, public ::testing::WithParamInterface<WriterCase> {
 protected:
  void ExpectFault(int16_t errorNumber) {
    try {
      GetParam().write();
      FAIL() << "no fault";
    } catch (const RunTimeFault& fault) {
      EXPECT_EQ(fault.errorNumber, errorNumber);
      EXPECT_EQ(fault.checkpoint, GetParam().checkpoint);
    }
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
};

TEST_P(WriteFailure, MissingDirectoryFaults) {
  Session().dropFilePath = (directory / "NODE9" / GetParam().name).string();
  ExpectFault(76);
}

// A full disk: the new file cannot be written whole, and the BBS keeps the old one.
TEST_P(WriteFailure, FullDiskKeepsTheOldFile) {
  PlaceDropFile(GetParam().name, "OLD\r\n");
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit tiny = saved;
  tiny.rlim_cur = 8;
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &tiny);
  ExpectFault(57);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(ReadBytes(directory / GetParam().name), "OLD\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{GetParam().name});
}

// A drop file the BBS made read-only is not replaced behind its back, also for root.
TEST_P(WriteFailure, ReadOnlyFileKeepsTheOldFile) {
  fs::path path = PlaceDropFile(GetParam().name, "OLD\r\n");
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ExpectFault(70);
  EXPECT_EQ(ReadBytes(path), "OLD\r\n");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(Names(), std::vector<std::string>{GetParam().name});
}

INSTANTIATE_TEST_SUITE_P(TextDropFiles, WriteFailure,
                         ::testing::Values(WriterCase{"DOOR.SYS", WriteDoorSys, 9919},
                                           WriterCase{"CALLINFO.BBS", WriteCallInfo, 9917},
                                           WriterCase{"DORINFO1.DEF", WriteDorinfo, 9920},
                                           WriterCase{"SFDOORS.DAT", WriteSfDoors, 9922},
                                           WriterCase{"TRIBBS.SYS", WriteTriBbs, 9950},
                                           WriterCase{"USERINFO.DAT", WriteUserInfo, 9923}),
                         [](const auto& info) { return Alphanumeric(info.param.name); });

// Damaged but readable files: every byte of a line goes back as it came, whatever the line ends.
TEST_F(TextDropFileTest, OddBytesAndMixedLineEndsGoBackUnchanged) {
  struct Case {
    const char* name;
    size_t line;  // 0-based
    std::string text;
    std::string lineEnd;  // after every line; empty: CR alone, LF alone and CR LF in turn
  };
  const Case cases[] = {
      {"a NUL byte inside the password", 13, std::string("SE\0RET", 6), "\r\n"},
      {"a comment of 4000 characters", 49, std::string(4000, 'x'), "\r\n"},
      {"bytes above 127 and a DEL", 10, "\x80\xFF\x7F \xE1", "\n"},
      {"CR alone, LF alone and CR LF in one file", 10, "Springfield", ""},
  };
  const std::string endings[] = {"\r", "\n", "\r\n"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSession();
    std::vector<std::string> lines = Lines(Fixture("door_sys_52.txt"), "\r\n");
    lines[c.line] = c.text;
    std::string file;
    for (size_t i = 0; i < lines.size(); ++i) {
      file += lines[i] + (c.lineEnd.empty() ? endings[i % 3] : c.lineEnd);
    }
    fs::path path = PlaceDropFile("DOOR.SYS", file);

    ReadDoorSys();
    Session().minutesLeft = 42;
    WriteDoorSys();
    std::vector<std::string> expected = Lines(Fixture("door_sys_52.expected"), "\r\n");
    expected[c.line] = c.text;
    EXPECT_EQ(ReadBytes(path), Joined(expected));
  }
}

// A drop file of garbage is read only as far as any real one could reach.
TEST_F(TextDropFileTest, AHugeFileIsNotReadWhole) {
  std::string garbage(8 << 20, '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(128 + i % 128);
  PlaceDropFile("DOOR.SYS", "COM1:\r\n" + garbage);
  ReadDoorSys();
  EXPECT_GT(Session().connectSpeed.size(), 0u);
  EXPECT_LT(Session().connectSpeed.size(), 1u << 20);
  EXPECT_EQ(Session().userName, "");
}

// The writers share one way of replacing the file; DOOR.SYS stands for all of them here.
TEST_F(TextDropFileTest, ReadOnlyDirectoryKeepsTheOldFile) {
  fs::path path = PlaceDropFile("DOOR.SYS", "OLD\r\n");
  fs::permissions(directory, fs::perms::owner_read | fs::perms::owner_exec);
  std::string outcome = AsUnprivilegedUser({directory, path}, [] {
    try {
      WriteDoorSys();
      return std::string("no fault");
    } catch (const RunTimeFault& fault) {
      return "error " + std::to_string(fault.errorNumber) + " at " +
             std::to_string(fault.checkpoint);
    }
  });
  EXPECT_EQ(outcome, "error 70 at 9919");
  EXPECT_EQ(ReadBytes(path), "OLD\r\n");
}

class WriteDropFileDispatch : public TextDropFileTest,
                              public ::testing::WithParamInterface<std::pair<int16_t, bool>> {};

// Kinds without a writer write nothing; only those that are no drop file at all are an error.
TEST_P(WriteDropFileDispatch, WritesNothingForKindsWithoutAWriter) {
  Session().dropFileType = GetParam().first;
  Session().dropFilePath = (directory / "GTUSER.BBS").string();
  EXPECT_EQ(WriteDropFile(), GetParam().second);
  EXPECT_TRUE(fs::is_empty(directory));
}

INSTANTIATE_TEST_SUITE_P(
    TextDropFiles, WriteDropFileDispatch,
    ::testing::Values(std::pair<int16_t, bool>{0, false}, std::pair<int16_t, bool>{5, true},
                      std::pair<int16_t, bool>{9, true}, std::pair<int16_t, bool>{11, true},
                      std::pair<int16_t, bool>{12, false}, std::pair<int16_t, bool>{-1, false}));

// Given 5 minutes by the sysop and in the door for 10: the minutes of this moment go back.
TEST_F(TextDropFileTest, WriteDropFileWritesTheMinutesLeftNow) {
  fs::path path = PlaceDropFile("DOOR.SYS", Fixture("door_sys_52.txt"));
  ReadDoorSys();
  Session().startMinute = 21 * 60 + 7;
  Session().minutesAdjust = -5;
  clock.time.minute += 10;

  EXPECT_TRUE(WriteDropFile());
  EXPECT_EQ(Lines(ReadBytes(path), "\r\n").at(18), std::to_string(90 + 5 - 10));
}

}  // namespace
}  // namespace text_drop_file_test
