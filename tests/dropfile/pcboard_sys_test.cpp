// PCBOARD.SYS sessions: the reader over PCBOARD.SYS, PCBOARD.DAT and the users file, and the
// writer's bytes in all three files and the caller log.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "dropfile/drop_files.h"
#include "dropfile/pcboard_files.h"
#include "dropfile/pcboard_test_files.h"
#include "dropfile/session_record.h"
#include "platform/run_time_fault.h"
#include "platform/text_screen.h"
#include "support/fake_clock.h"
#include "support/scratch_directory.h"

namespace {

using namespace pcboard_test;

// John Doe on node 2, user record 2, calling at 9600 through a 38400 port.
const std::vector<Field> kPcboardSysFields = {
    Text(0, "-1", 2),       Text(2, " 0", 2),   Text(4, "-1", 2),
    Text(6, " 0", 2),       Text(8, "N", 1),    Text(9, "-1", 2),
    Text(11, "Y", 1),       Text(12, "A", 1),   Text(13, "38400", 5),
    Text(18, "9600", 5),    Int16(23, 2),       Text(25, "JOHN", 15),
    Text(40, "SECRET", 12), Int16(52, 1260),    Int16(54, 7),
    Text(56, "21:00", 5),   Int16(61, 60),      Int16(63, 512),
    Text(65, "3", 1),       Text(80, "ENG", 4), Text(84, "JOHN DOE", 25, '\0'),
    Int16(109, 53),         Byte(111, 2),       Text(125, "1", 1)};

const Bytes kTail144 = AsBytes("NEWER BBS DATA..");      // 16 bytes: a file of 144
const Bytes kTail148 = AsBytes("NEWER BBS DATA, MORE");  // 20 bytes: a file of 148

// PCBOARD.SYS of the fixture with some fields replaced.
Bytes PcboardSysWith(const std::vector<Field>& changes) {
  std::vector<Field> fields = kPcboardSysFields;
  fields.insert(fields.end(), changes.begin(), changes.end());
  return Record(128, 0, fields);
}

// resize pads a short text and cuts a long one, so each record is 62 + 2 = 64 bytes; the log-off
// test counts kept records in that size.
std::string LogLine(std::string text) {
  text.resize(62, ' ');
  return text + "\r\n";
}

// SetUp runs once per test, not once per case, so tests that loop over cases call ResetSession and
// MakeFiles themselves to undo the case before.
class PcboardSysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSession();
    platform::Screen().Reset();
    platform::SetClock(&clock);
    // A PCBDAT left in the environment would send the reader to another PCBOARD.DAT.
    unsetenv("PCBDAT");
    std::filesystem::create_directory(dir.Path() / "node2");
    MakeFiles({});
  }
  // The clock is a member of this object, so the pointer given to SetClock is taken back before
  // the object is destroyed.
  void TearDown() override { platform::SetClock(nullptr); }

  std::string In(const std::string& name) const { return (dir.Path() / name).string(); }
  std::string pcboardSys() const { return In("node2/pcboard.sys"); }
  std::string pcboardDat() const { return In("node2/pcboard.dat"); }
  std::string users() const { return In("users"); }
  std::string callerLog() const { return In("caller2"); }

  // The BBS's files as the fixture tables give them; datLines replace lines of PCBOARD.DAT.
  void MakeFiles(const std::map<int, std::string>& datLines, const Bytes& tail = {},
                 const std::string& lineEnd = "\r\n") {
    WriteFile(pcboardSys(), Concatenated({Record(128, 0, kPcboardSysFields), tail}));
    std::map<int, std::string> lines = {{29, DosStyle(UpperCase(users()))},
                                        {30, DosStyle(UpperCase(In("caller")))},
                                        {78, "0"},
                                        {90, "-1"}};
    for (const auto& [line, text] : datLines) lines[line] = text;
    WriteFile(pcboardDat(), PcboardDat(lines, lineEnd));
    WriteFile(users(), Concatenated({Record(400, 1, {}), Record(400, 2, kUserRecordFields),
                                     Record(400, 3, {})}));
    WriteFile(callerLog(), AsBytes(LogLine("earlier caller") + LogLine("earlier line")));
    Session().dropFilePath = UpperCase(pcboardSys());
    Session().programTitle = "TAVOLIAN TRIVIA";
  }

  RunTimeFault ReadFault() {
    try {
      ReadDropFile(DropFileType::kPcboardSys);
    } catch (const RunTimeFault& fault) {
      return fault;
    }
    ADD_FAILURE() << "ReadPcboardSys did not fault";
    return {};
  }

  RunTimeFault WriteFault() {
    try {
      WritePcboardSys();
    } catch (const RunTimeFault& fault) {
      return fault;
    }
    ADD_FAILURE() << "WritePcboardSys did not fault";
    return {};
  }

  std::string ScreenText(int row, int column, size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) {
      text += static_cast<char>(platform::Screen().At(row, column + static_cast<int>(i)).character);
    }
    return text;
  }

  ScratchDirectory dir;
  // Hour, minute, second: the log-off line is expected to show 21:07, and the four-second pause is
  // measured from second 45.
  FakeClock clock{21, 7, 45};
};

void ExpectJohnDoe(const SessionRecord& s) {
  EXPECT_EQ(s.dropFileType, DropFileType::kPcboardSys);
  EXPECT_EQ(s.screenDisplay, -1);
  EXPECT_EQ(s.printerOn, 0);
  EXPECT_EQ(s.pageBell, -1);
  EXPECT_EQ(s.callerAlarm, 0);
  EXPECT_EQ(s.sysopNextFlag, "N");
  EXPECT_EQ(s.errorCorrecting, 1);
  EXPECT_EQ(s.graphicsText, "Y");
  EXPECT_EQ(s.graphicsMode, -1);
  EXPECT_EQ(s.nodeChatStatus, "A");
  EXPECT_EQ(s.portSpeed, "38400");
  EXPECT_EQ(s.connectSpeed, "9600");
  EXPECT_EQ(s.userRecordNumber, 2);
  EXPECT_EQ(s.isSysop, 0);
  EXPECT_EQ(s.firstName, "JOHN");
  EXPECT_EQ(s.password, "SECRET");
  EXPECT_EQ(s.logonMinute, 1260);
  EXPECT_EQ(s.minutesUsed, 7);
  EXPECT_EQ(s.logonTimeText, "21:00");
  EXPECT_EQ(s.timeAllowed, 60);
  EXPECT_EQ(s.downloadLimitBytes, 512 * 1024);
  EXPECT_EQ(s.conferenceNumber, "3");
  EXPECT_EQ(s.languageText, "ENG ");
  EXPECT_EQ(s.userName, "JOHN DOE");
  EXPECT_EQ(s.minutesAtEntry, 53);
  EXPECT_EQ(s.nodeNumber, 2);
  EXPECT_EQ(s.comPort, 1);
  EXPECT_EQ(s.recordLocking, 1);
  EXPECT_EQ(s.callerCity, "SPRINGFIELD");
  EXPECT_EQ(s.dataPhone, "555-1234");
  EXPECT_EQ(s.homePhone, "555-9876");
  EXPECT_EQ(s.lastCallDate, "03-14-94");
  EXPECT_EQ(s.expertMode, "N");
  EXPECT_EQ(s.defaultProtocol, "Z");
  EXPECT_EQ(s.lastNewScanDate, "940310");
  EXPECT_EQ(s.securityLevel, 100);
  EXPECT_EQ(s.timesOn, 42);
  EXPECT_EQ(s.pageLength, 23);
  EXPECT_EQ(s.totalUploads, 5);
  EXPECT_EQ(s.totalDownloads, 17);
  EXPECT_EQ(s.userComment, "LIKES TRIVIA" + std::string(18, ' '));
  EXPECT_EQ(s.elapsedMinutesToday, 15);
  EXPECT_EQ(s.expirationDate, "991231");
}

// What the sysop and the clock did during the session.
void PlayTheSession() {
  SessionRecord& s = Session();
  s.printerOn = -1;
  s.sysopNextFlag = "X";
  s.minutesUsed = 27;
  s.minutesLeft = 30;
  s.securityLevel = 110;
}

TEST_F(PcboardSysTest, ReadsEachFormAndWritesBackOnlyWhatTheSessionChanged) {
  struct Case {
    const char* name;
    Bytes tail;
    std::string lineEnd;
  };
  const std::vector<Case> cases = {
      {"128 bytes, PCBOARD.DAT with CR LF", {}, "\r\n"},
      {"144 bytes, PCBOARD.DAT with LF", kTail144, "\n"},
      {"148 bytes", kTail148, "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSession();
    MakeFiles({}, c.tail, c.lineEnd);
    Bytes pcboardSysBefore = ReadFile(pcboardSys());
    Bytes usersBefore = ReadFile(users());
    Bytes logBefore = ReadFile(callerLog());

    ReadDropFile(DropFileType::kPcboardSys);
    ExpectJohnDoe(Session());

    PlayTheSession();
    WritePcboardSys();
    // Four fields differ: printer 0 becomes -1, the mark N becomes X, minutes used go from 7 to 27
    // and minutes left from 53 to 30. The tail stays in place.
    EXPECT_BYTES(ReadFile(pcboardSys()),
                 WithFields(pcboardSysBefore, 0,
                            {Text(2, "-1", 2), Text(8, "X", 1), Int16(54, 27), Int16(109, 30)}));
    EXPECT_BYTES(ReadFile(users()), WithFields(usersBefore, 400, {Byte(107, 110)}));
    EXPECT_BYTES(ReadFile(callerLog()), logBefore);
  }
}

// Counts too large for a signed 16-bit field are stored as its nearest limit: 70000 as 32767 and
// -70000 as -32768. That differs from the byte-wide security level and page length, which fault
// when they do not fit.
TEST_F(PcboardSysTest, NumbersBeyondTheirFieldAreClamped) {
  ReadDropFile(DropFileType::kPcboardSys);
  Bytes usersBefore = ReadFile(users());
  Session().totalUploads = 70000;
  Session().totalDownloads = -70000;
  WritePcboardSys();
  EXPECT_BYTES(ReadFile(users()),
               WithFields(usersBefore, 400, {Int16(111, 32767), Int16(113, -32768)}));
}

// Sets goodbyeRequested, which makes the writer replace the PCBOARD.SYS record and add four
// 64-byte lines to the log of the node.
TEST_F(PcboardSysTest, LogOffLeavesAFreshRecordAndFourCallerLogLines) {
  struct Case {
    const char* name;
    int16_t nodeNumber;
    std::string logName;
    Bytes logBefore;
    size_t recordsKept;  // whole records of the old log before the new ones
  };
  const std::string earlier = LogLine("earlier caller") + LogLine("earlier line");
  const std::vector<Case> cases = {
      {"node 2 appends to CALLER2", 2, "caller2", AsBytes(earlier), 2},
      {"node 0 writes CALLER itself", 0, "caller", AsBytes(earlier), 2},
      {"a missing log is created as PCBOARD.DAT spells it", 2, "CALLER2", {}, 0},
      {"a torn last record is overwritten", 2, "caller2", AsBytes(earlier + "torn"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSession();
    MakeFiles({}, kTail148);
    // MakeFiles has just written caller2 and earlier cases leave logs of their own, so all three
    // names are cleared; an empty logBefore then means no log at all.
    for (const char* log : {"caller2", "caller", "CALLER2"}) std::filesystem::remove(In(log));
    if (!c.logBefore.empty()) WriteFile(In(c.logName), c.logBefore);
    Bytes usersBefore = ReadFile(users());

    ReadDropFile(DropFileType::kPcboardSys);
    PlayTheSession();
    // Set after the read, which fills nodeNumber with 2 from the file.
    Session().nodeNumber = c.nodeNumber;
    Session().goodbyeRequested = 1;
    WritePcboardSys();

    // 9 characters and 119 spaces make 128. The -1 at offset 2 and the X at offset 8 come from the
    // session, and the tail remains.
    Bytes fresh = Concatenated({AsBytes("-1-1-1 0X" + std::string(119, ' ')), kTail148});
    EXPECT_BYTES(ReadFile(pcboardSys()), fresh);
    EXPECT_BYTES(ReadFile(users()), WithFields(usersBefore, 400, {Byte(107, 110)}));
    std::string node = std::to_string(c.nodeNumber);
    Bytes log(c.logBefore.begin(), c.logBefore.begin() + 64 * c.recordsKept);
    log = Concatenated(
        {log, AsBytes(LogLine("      Logged off from (TAVOLIAN TRIVIA)") +
                      LogLine("      Minutes Used: 27") +
                      LogLine("05-14-95 (21:07) (" + node + ") JOHN DOE Off Normally") +
                      LogLine(std::string(62, '*')))});
    EXPECT_BYTES(ReadFile(In(c.logName)), log);
  }
}

// Each case breaks one thing after a good read and expects the writer to fault with the directory
// left unchanged. Faults over the users file carry checkpoint 9935, those over PCBOARD.SYS or the
// caller log 9921.
TEST_F(PcboardSysTest, AFailedWriteFaultsAndLeavesEveryFileAsItWas) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int16_t goodbye;
    int16_t errorNumber;
    int16_t checkpoint;
  };
  // Declared outside the lambda because the lock must stay held while WriteFault runs; -1 means no
  // lock is open.
  int heldLock = -1;
  const std::vector<Case> cases = {
      {"users file ends inside the caller's record",
       [&] { std::filesystem::resize_file(users(), 600); }, 0, 63, 9935},
      {"users file ends before the caller's record",
       [&] { std::filesystem::resize_file(users(), 400); }, 0, 63, 9935},
      {"users file gone", [&] { std::filesystem::remove(users()); }, 0, 53, 9935},
      {"users file read-only", [&] { chmod(users().c_str(), 0444); }, 0, 70, 9935},
      {"PCBOARD.SYS read-only", [&] { chmod(pcboardSys().c_str(), 0444); }, 0, 70, 9921},
      {"PCBOARD.SYS read-only at log-off", [&] { chmod(pcboardSys().c_str(), 0444); }, 1, 70, 9921},
      {"security level beyond a byte", [] { Session().securityLevel = 256; }, 0, 5, 9935},
      {"page length beyond a byte", [] { Session().pageLength = 300; }, 1, 5, 9935},
      {"caller log directory missing", [&] { Session().callerLogPath = In("gone/CALLER"); }, 1, 76,
       9921},
      {"caller log read-only", [&] { chmod(callerLog().c_str(), 0444); }, 1, 70, 9921},
      {"caller's record locked by another node",
       [&] {
         heldLock = open(users().c_str(), O_RDWR);
         // F_OFD_SETLK ties the lock to this open file description, so it can conflict with
         // another opening of the file in the same process; a classic F_SETLK lock would not. The
         // zeroed struct matters too, as l_pid must be 0 for this command.
         struct flock lock {};
         lock.l_type = F_WRLCK;
         lock.l_whence = SEEK_SET;
         lock.l_start = 400;
         lock.l_len = 400;
         ASSERT_EQ(fcntl(heldLock, F_OFD_SETLK, &lock), 0);
       },
       0, 70, 9935},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSession();
    MakeFiles({});
    ReadDropFile(DropFileType::kPcboardSys);
    PlayTheSession();
    Session().goodbyeRequested = c.goodbye;
    // The break comes after the read, which needs whole files and would overwrite session values
    // set earlier; it comes before the snapshot, so that the break itself is not counted as a
    // change.
    c.arrange();
    auto before = Snapshot(dir.Path());

    RunTimeFault fault = WriteFault();
    EXPECT_EQ(fault.errorNumber, c.errorNumber);
    EXPECT_EQ(fault.checkpoint, c.checkpoint);
    EXPECT_EQ(Snapshot(dir.Path()), before);
    // Closing the descriptor releases the lock before the next case rewrites the users file.
    if (heldLock >= 0) close(heldLock);
    heldLock = -1;
    // Write permission returns so that MakeFiles can rewrite the files; on a file the case
    // removed, chmod simply fails and its result is ignored.
    for (const std::string& path : {users(), pcboardSys(), callerLog()}) {
      chmod(path.c_str(), 0644);
    }
  }
}

TEST_F(PcboardSysTest, AWriteThatFailsHalfwayPutsTheEarlierRecordsBack) {
  // The caller log is the last file written; a file-size limit lets it fail after the users
  // file and PCBOARD.SYS have been rewritten.
  Bytes longLog;
  // 40 records of 64 bytes make 2560, longer than the users file of 1200 bytes, so a single limit
  // can stop the log alone.
  for (int i = 0; i < 40; ++i) longLog = Concatenated({longLog, AsBytes(LogLine("old call"))});
  WriteFile(callerLog(), longLog);
  ReadDropFile(DropFileType::kPcboardSys);
  PlayTheSession();
  Session().goodbyeRequested = 1;
  auto before = Snapshot(dir.Path());

  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit limit = saved;
  // The limit is 2560 + 100 = 2660 bytes, while the four log-off lines would bring the log to
  // 2816. The other files stay far below it. Only the soft limit moves, so it can be raised again
  // afterwards.
  limit.rlim_cur = longLog.size() + 100;
  // SIGXFSZ ends the process by default; ignored, it lets the write fail with EFBIG instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limit);
  RunTimeFault fault = WriteFault();
  // Restored before the checks, because the limit covers every file the process writes.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(fault.checkpoint, 9921);
  EXPECT_EQ(Snapshot(dir.Path()), before);
}

// A missing file gives error 53, a short one 62, and a user record number below 1 gives 63. The
// checkpoint narrows it down: 60 for PCBOARD.DAT, 112 for the users file.
TEST_F(PcboardSysTest, AFailedReadFaultsAndLeavesTheRecordEmpty) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int16_t errorNumber;
    int16_t checkpoint;
  };
  const std::vector<Case> cases = {
      {"PCBOARD.SYS missing", [&] { std::filesystem::remove(pcboardSys()); }, 53, 50},
      {"PCBOARD.SYS shorter than its record",
       [&] { std::filesystem::resize_file(pcboardSys(), 127); }, 62, 70},
      {"PCBOARD.DAT missing", [&] { std::filesystem::remove(pcboardDat()); }, 53, 60},
      {"PCBOARD.DAT of 118 lines", [&] { WriteFile(pcboardDat(), PcboardDat({}, "\r\n", 118)); },
       62, 60},
      {"users file missing", [&] { std::filesystem::remove(users()); }, 53, 112},
      {"users file ends inside the record", [&] { std::filesystem::resize_file(users(), 799); }, 62,
       112},
      {"user record number 0", [&] { WriteFile(pcboardSys(), PcboardSysWith({Int16(23, 0)})); }, 63,
       112},
      {"negative user record number",
       [&] { WriteFile(pcboardSys(), PcboardSysWith({Int16(23, -5)})); }, 63, 112},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSession();
    MakeFiles({});
    c.arrange();
    RunTimeFault fault = ReadFault();
    EXPECT_EQ(fault.errorNumber, c.errorNumber);
    EXPECT_EQ(fault.checkpoint, c.checkpoint);
    // In the users-file cases PCBOARD.SYS itself was readable, yet none of its values may remain
    // in the session.
    EXPECT_EQ(Session().dropFileType, DropFileType::kLocal);
    EXPECT_EQ(Session().userName, "");
    EXPECT_EQ(Session().connectSpeed, "");
  }
}

TEST_F(PcboardSysTest, AMissingPcboardSysIsShownOnTheLocalScreenForFourSeconds) {
  std::filesystem::remove(pcboardSys());
  ReadFault();
  EXPECT_EQ(ScreenText(19, 20, 27), "Error reading System File!!");
  EXPECT_EQ(platform::Screen().At(19, 20).attribute, 12);
  EXPECT_EQ(platform::Screen().BellCount(), 1);
  EXPECT_EQ(clock.Now().second, 45 + 3);  // four counted seconds are 3.96 real ones
}

// Five NULs replace 9600. The reader then leaves by ProgramExit with code 0 rather than by a
// fault, and rings no bell.
TEST_F(PcboardSysTest, AnEmptyConnectSpeedSendsTheCallerBackAtOnce) {
  WriteFile(pcboardSys(), PcboardSysWith({Text(18, "", 5, '\0')}));
  try {
    ReadDropFile(DropFileType::kPcboardSys);
    ADD_FAILURE() << "the reader went on";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exitCode, 0);
  }
  EXPECT_EQ(platform::Screen().BellCount(), 0);
}

TEST_F(PcboardSysTest, ABlankSysopNextMarkBecomesXWhenPcboardDatLine78IsMinusOne) {
  struct Case {
    std::string mark;
    std::string line78;
    std::string flag;
  };
  // A space and a NUL both count as blank. The NUL is built with a length of 1 because a plain
  // literal would give an empty string, and so no byte to place in the record.
  const std::vector<Case> cases = {
      {" ", "-1", "X"},
      {std::string(1, '\0'), "-1", "X"},
      {" ", "0", ""},
      {"N", "-1", "N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mark '" + c.mark + "', line 78 " + c.line78);
    ResetSession();
    MakeFiles({{78, c.line78}});
    WriteFile(pcboardSys(), PcboardSysWith({{8, c.mark}}));
    ReadDropFile(DropFileType::kPcboardSys);
    EXPECT_EQ(Session().sysopNextFlag, c.flag);
    WritePcboardSys();
    // An empty flag leaves the byte in the file as it was, so the expected value falls back to the
    // case's mark.
    EXPECT_EQ(ReadFile(pcboardSys())[8], c.flag.empty() ? uint8_t(c.mark[0]) : uint8_t(c.flag[0]));
  }
}

TEST_F(PcboardSysTest, PcbdatNamesPcboardDatElsewhere) {
  std::string elsewhere = In("config.dat");
  std::filesystem::rename(pcboardDat(), elsewhere);
  setenv("PCBDAT", elsewhere.c_str(), 1);
  ReadDropFile(DropFileType::kPcboardSys);
  unsetenv("PCBDAT");
  EXPECT_EQ(Session().callerCity, "SPRINGFIELD");
}

TEST_F(PcboardSysTest, UserRecordOneIsTheSysop) {
  // Record 1 of the users file holds only the pattern, so this test looks at nothing but the sysop
  // flag.
  WriteFile(pcboardSys(), PcboardSysWith({Int16(23, 1)}));
  ReadDropFile(DropFileType::kPcboardSys);
  EXPECT_EQ(Session().isSysop, 1);
}

}  // namespace
