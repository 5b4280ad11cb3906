/*
 * Checks how a door session ends, either through EndSession or through ReportError. Both leave by
 * throwing, so small wrappers turn the ProgramExit into an exit code that a test can compare. The
 * set-up writes a drop file into a scratch directory and reads it into the session record, which
 * gives the later write-back real contents to return. The tests then look at the error log, the
 * rewritten drop file, the local screen and the bytes and line signals that reached the caller.
 */
#include "door/session_end.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/command_line.h"
#include "door/door_start_up.h"
#include "door/exit_codes.h"
#include "door/supervision.h"
#include "dropfile/drop_files.h"
#include "platform/run_time_fault.h"
#include "platform/serial_port.h"
#include "support/door_fixture.h"
#include "support/scratch_directory.h"

namespace {

// A caller read from a 32-line DOOR.SYS, in the door for no time yet, with 60 minutes.
class SessionEndTest : public DoorFixture {
 protected:
  // The order matters: the drop file must exist before ReadDropFile runs, and the names are
  // assigned after it so that they replace whatever the read stored.
  void SetUp() override {
    DoorFixture::SetUp();
    SetArguments({"TAVOLI.CFG", "/FD"});
    std::string doorSys = "COM1:\r\n38400\r\n";
    for (int line = 3; line <= 32; ++line) {
      doorSys += line == 6    ? "Y\r\n"
                 : line == 10 ? "ALICE CALLER\r\n"
                 : line == 19 ? "60\r\n"
                              : "\r\n";
    }
    directory.Write("DOOR.SYS", doorSys);
    SessionRecord& session = Session();
    session.dropFilePath = "DOOR.SYS";
    ReadDropFile(DropFileType::kDoorSys);
    session.programTitle = "TAVOLIAN TRIVIA";
    // The blanks around the name are deliberate: the goodbye text is expected to show it with
    // single blanks, as in "while Test BBS reloads."
    session.bbsName = " Test BBS ";
    session.firstName = "ALICE";
    // Equal logon and start minutes mean that no time has been used yet, so the minutes written
    // back depend only on how far a test moves the clock.
    session.logonMinute = session.startMinute;
    SetExitCode(0);
    platform::InstallCarrierLossHandler(HandleCarrierLoss);
    platform::ArmCarrierLoss();
  }
  void TearDown() override {
    platform::DisarmCarrierLoss();
    // The exit code is kept outside the fixture, so it is put back to zero for the next test.
    SetExitCode(0);
    DoorFixture::TearDown();
  }

  // The pointers handed over refer to this function's own copy of the words and are valid only
  // until it returns. The first entry stands for the program name, so the given words start at
  // index 1.
  static void SetArguments(std::vector<std::string> words) {
    std::vector<char*> argv{const_cast<char*>("tavoli")};
    for (std::string& word : words) argv.push_back(word.data());
    SetProgramArguments(static_cast<int>(argv.size()), argv.data());
  }

  // Runs EndSession and gives its exit code.
  static int EndSessionCode(const char* goodbye) {
    // A ProgramExit is the expected way out. Coming back normally is a failure, and -1 then
    // matches none of the expected codes.
    try {
      EndSession(goodbye);
    } catch (const ProgramExit& end) {
      return end.exitCode;
    }
    ADD_FAILURE() << "EndSession returned";
    return -1;
  }

  static int ReportErrorCode(int16_t errorNumber, int16_t checkpoint) {
    try {
      ReportError(errorNumber, checkpoint);
    } catch (const ProgramExit& end) {
      return end.exitCode;
    }
    ADD_FAILURE() << "ReportError returned";
    return -1;
  }

  std::vector<std::string> DoorSysLines() const {
    std::vector<std::string> lines;
    std::string text = directory.Read("DOOR.SYS");
    // Only text closed by a carriage return and line feed counts as a line, so the size of the
    // result is the number of line ends; an unfinished tail is left out.
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
      lines.push_back(text.substr(at, end - at));
    }
    return lines;
  }

  ScratchDirectory directory;
};

// The line is written after the two seconds that the error stays on the screen.
TEST_F(SessionEndTest, ReportErrorAppendsItsLineAndKeepsTheOlderOnes) {
  directory.Write("VELKOR.ERR", "an older line\r\n");
  struct Case {
    int16_t errorNumber;
    int16_t checkpoint;
    const char* line;
  };
  // A number is printed with a place for its sign in front and a blank behind: 53 has two blanks
  // after the "#", while -1 has one because the minus fills the place.
  const Case cases[] = {
      {53, 10, "Velkor: ERROR #  53  in Line 10  ON 05-14-1995 AT 21:07:45"},
      {62, 9919, "Velkor: ERROR #  62  in Line 9919  ON 05-14-1995 AT 21:07:45"},
      {0, 0, "Velkor: ERROR #  0  in Line 0  ON 05-14-1995 AT 21:07:45"},
      {-1, 4, "Velkor: ERROR # -1  in Line 4  ON 05-14-1995 AT 21:07:45"},
  };
  std::string log = "an older line\r\n";
  for (const Case& c : cases) {
    // Set anew for each case, because every report moves the fake clock on by two seconds:
    // 21:07:43 becomes the 21:07:45 in the log.
    clock.Set(21, 7, 43);
    EXPECT_EQ(ReportErrorCode(c.errorNumber, c.checkpoint), kExitRunTimeFault);
    log += std::string(c.line) + "\r\n";
  }
  EXPECT_EQ(directory.Read("VELKOR.ERR"), log);
  // The screen shows the last case, error -1, which has no text of its own.
  EXPECT_EQ(LocalRow(20), std::string(19, ' ') + "Undefined error  Aborting.......");
  EXPECT_EQ(DoorSysLines().at(18), "60") << "nothing written back";
}

TEST_F(SessionEndTest, ReportErrorCreatesTheLogAndShowsTheErrorText) {
  EXPECT_EQ(ReportErrorCode(53, 10), kExitRunTimeFault);
  EXPECT_EQ(directory.Read("VELKOR.ERR"),
            "Velkor: ERROR #  53  in Line 10  ON 05-14-1995 AT 12:00:02\r\n");
  EXPECT_EQ(LocalRow(20), std::string(19, ' ') + "File not found  Aborting.......");
  // Nineteen blanks come before the message, so column 20 holds its first character.
  EXPECT_EQ(platform::Screen().At(20, 20).attribute, 0x8C) << "blinking light red";
  EXPECT_EQ(caller.Sent(), "") << "the caller is told nothing";
}

TEST_F(SessionEndTest, EndSessionLogsAPendingFaultInItsOwnForm) {
  // A fault left in the session record is logged by EndSession with "AT LINE" where ReportError
  // writes "in Line". The time is still 12:00:00, so there is no two-second stop, and the exit
  // code stays 0.
  Session().lastErrorNumber = 61;
  Session().lastErrorCheckpoint = 9919;
  EXPECT_EQ(EndSessionCode("N"), 0);
  EXPECT_EQ(directory.Read("VELKOR.ERR"),
            "Velkor: ERROR #  61  AT LINE  9919  ON 05-14-1995 AT 12:00:00\r\n");
}

TEST_F(SessionEndTest, NoLogLineWithoutAPendingFault) {
  EXPECT_EQ(EndSessionCode("Y"), 0);
  EXPECT_FALSE(std::filesystem::exists(directory.Path() / "VELKOR.ERR"));
}

TEST_F(SessionEndTest, GoodbyeFlagsChooseTheLinesTheLogOffAndTheExitCode) {
  using enum DropFileType;
  struct Case {
    const char* goodbye;
    DropFileType dropFileType;
    bool goodbyeLines;
    bool logOff;
    int exitCode;
  };
  // Y gives the goodbye lines, G the log-off, and other letters neither; case makes no difference.
  // Only a log-off changes the exit code, to 1 for CALLINFO.BBS and USERINFO.DAT and to 62 for the
  // other kinds tried here.
  const Case cases[] = {{"Y", kDoorSys, true, false, 0},     {"y", kDoorSys, true, false, 0},
                        {"N", kDoorSys, false, false, 0},    {"x", kDoorSys, false, false, 0},
                        {"G", kDoorSys, false, true, 62},    {"g", kDoorSys, false, true, 62},
                        {"G", kCallInfoBbs, false, true, 1}, {"G", kUserInfoDat, false, true, 1},
                        {"G", kGtUserBbs, false, true, 62}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.goodbye) + " for kind " +
                 std::to_string(static_cast<int>(c.dropFileType)));
    // A fresh connection per case keeps the sent bytes, the DTR changes and the close count from
    // adding up over the table.
    FakeConnection line;
    platform::SetConnection(&line);
    platform::ArmCarrierLoss();
    // An earlier log-off case may have left 62 or 1 behind, which would spoil a case that expects
    // 0.
    SetExitCode(0);
    Session().goodbyeRequested = 0;
    Session().dropFileType = c.dropFileType;
    Session().dropFilePath = c.dropFileType == kCallInfoBbs   ? "CALLINFO.BBS"
                             : c.dropFileType == kUserInfoDat ? "USERINFO.DAT"
                                                              : "DOOR.SYS";
    clock.Set(12, 7, 0);
    EXPECT_EQ(EndSessionCode(c.goodbye), c.exitCode);
    const std::string& sent = line.Sent();
    EXPECT_EQ(sent.find("Thank you for using ") != std::string::npos, c.goodbyeLines) << sent;
    EXPECT_EQ(sent.find("Please wait while Test BBS reloads.") != std::string::npos,
              c.goodbyeLines);
    EXPECT_EQ(sent.find("Minutes Used:") != std::string::npos, c.logOff);
    EXPECT_EQ(sent.find("Thanks for calling, ALICE!") != std::string::npos, c.logOff);
    // A log-off lowers DTR and then raises it again, in that order; without one the signal must
    // not be touched at all.
    const std::vector<bool> dropAndRaise{false, true};
    EXPECT_EQ(line.dtrChanges, c.logOff ? dropAndRaise : std::vector<bool>());
    size_t hangUp = sent.find("ATH1\r\n");
    EXPECT_EQ(hangUp != std::string::npos, c.logOff);
    if (c.logOff) {
      // The command with its line end is six characters long, so it must start exactly six before
      // the end of what was sent.
      EXPECT_EQ(hangUp + 6, sent.size()) << "the modem command comes last";
    }
    EXPECT_EQ(line.closeCount, 1);
    EXPECT_EQ(Session().userInfoLine16, c.dropFileType == kUserInfoDat ? "Y" : "");
    // Cleared because the record outlives the case: the "Y" left by USERINFO.DAT would fail the
    // following GTUSER.BBS case, which expects an empty line.
    Session().userInfoLine16.clear();
    // The local connection is about to go out of scope, so the platform must not keep pointing at
    // it.
    platform::SetConnection(nullptr);
  }
}

TEST_F(SessionEndTest, TheDoorSysWrittenBackHoldsTheMinutesLeftAndKeepsItsPermissions) {
  // An unusual mode is chosen so that a newly created file with default permissions would show up
  // in the comparison below.
  chmod((directory.Path() / "DOOR.SYS").c_str(), 0640);
  clock.Set(12, 25, 0);
  EXPECT_EQ(EndSessionCode("N"), 0);
  std::vector<std::string> lines = DoorSysLines();
  ASSERT_EQ(lines.size(), 32u) << "read with 32 lines, written with 32";
  EXPECT_EQ(lines[0], "COM1:");
  EXPECT_EQ(lines[9], "ALICE CALLER");
  EXPECT_EQ(lines[18], "35");
  struct stat info {};
  ASSERT_EQ(stat((directory.Path() / "DOOR.SYS").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  for (const auto& entry : std::filesystem::directory_iterator(directory.Path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tavoli-tmp"), std::string::npos);
  }
}

// The writer's fault goes to ReportError: no log-off, no port closing, the old file stays.
TEST_F(SessionEndTest, AFailingWriteBackFaultsAtTheWritersCheckpoint) {
  struct Case {
    const char* name;
    void (*spoil)(const std::filesystem::path& directory);
    int16_t errorNumber;
  };
  // The first case points the path into a directory that no longer exists and leaves DOOR.SYS
  // alone. The second turns DOOR.SYS itself into a directory, so it has to come last.
  const Case cases[] = {
      {"directory gone",
       [](const std::filesystem::path& d) {
         std::filesystem::create_directory(d / "NODE1");
         Session().dropFilePath = "NODE1/DOOR.SYS";
         std::filesystem::remove(d / "NODE1");
       },
       76},
      {"file replaced by a directory",
       [](const std::filesystem::path& d) {
         std::filesystem::remove(d / "DOOR.SYS");
         std::filesystem::create_directory(d / "DOOR.SYS");
       },
       57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    caller.closeCount = 0;
    // Undoes the path that the previous case may have set.
    Session().dropFilePath = "DOOR.SYS";
    c.spoil(directory.Path());
    try {
      // G would hang up if the session got that far. The untouched DTR and the close count of 0
      // therefore show that the write-back comes before the log-off.
      EndSession("G");
      ADD_FAILURE() << "no fault";
    } catch (const RunTimeFault& fault) {
      EXPECT_EQ(fault.errorNumber, c.errorNumber);
      EXPECT_EQ(fault.checkpoint, 9919);
    }
    EXPECT_EQ(caller.closeCount, 0);
    EXPECT_TRUE(caller.dtrChanges.empty());
    for (const auto& entry : std::filesystem::directory_iterator(directory.Path())) {
      EXPECT_EQ(entry.path().filename().string().find(".tavoli-tmp"), std::string::npos);
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(directory.Path() / "DOOR.SYS"));
}

TEST_F(SessionEndTest, KindsWithoutAWriterShowTheWriteErrorAndEndNormally) {
  // This kind has no writer, which is not treated as a fault: a message appears on row 20, the
  // caller still gets the goodbye and the exit code stays 0.
  Session().dropFileType = DropFileType::kLocal;
  EXPECT_EQ(EndSessionCode("Y"), 0);
  EXPECT_EQ(LocalRow(20), std::string(19, ' ') + "Error writing System File!!");
  EXPECT_NE(caller.Sent().find("Thank you for using "), std::string::npos) << "after goodbye";
}

TEST_F(SessionEndTest, ACommandLineLocalSessionWritesNothingBack) {
  SetArguments({"local"});
  Session().localMode = 1;
  Session().screenDisplay = -1;
  EXPECT_EQ(EndSessionCode("N"), 0);
  EXPECT_EQ(LocalRow(2), "Returning you to DOS");
  EXPECT_EQ(DoorSysLines().size(), 32u);
  EXPECT_FALSE(std::filesystem::exists(directory.Path() / "VELKOR.ERR"));
}

// On Linux the configuration path is often under /usr/local: that is no local session, and the
// BBS must get its drop file back.
TEST_F(SessionEndTest, LocalInTheConfigurationPathIsNoLocalSession) {
  for (const char* path : {"/usr/local/bbs/TAVOLI.CFG", "/srv/LOCAL/TAVOLI.CFG"}) {
    SCOPED_TRACE(path);
    SetArguments({path, "/FD"});
    // The previous pass ended its session, so the connection is installed and armed again before
    // the next one.
    platform::SetConnection(&caller);
    platform::ArmCarrierLoss();
    clock.Set(12, 10, 0);
    EXPECT_EQ(EndSessionCode("N"), 0);
    EXPECT_EQ(DoorSysLines().at(18), "50");
    directory.Write("DOOR.SYS", "COM1:\r\n");
  }
}

TEST_F(SessionEndTest, GoodbyeLinesAreIndentedByHandWithoutAnsi) {
  struct Case {
    std::string title;
    size_t thankYouIndent;
  };
  // The indent centres the text in 80 columns. "Thank you for using " has 20 characters: with the
  // 15 of the first title that leaves 45, halved to 22.5 and rounded to the even 22; with QUIZ it
  // leaves 56, halved to 28.
  const Case cases[] = {{"TAVOLIAN TRIVIA", 22}, {"QUIZ", 28}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    FakeConnection line;
    platform::SetConnection(&line);
    Session().ansiDetected = 0;
    Session().programTitle = c.title;
    EXPECT_EQ(EndSessionCode("Y"), 0);
    std::string expected = std::string(c.thankYouIndent, ' ') + "Thank you for using " + c.title;
    // The line end in front of the expected text pins the indent exactly, since one blank too many
    // would otherwise still match.
    EXPECT_NE(line.Sent().find("\r\n" + expected), std::string::npos) << line.Sent();
    // "PLEASE WAIT WHILE Test BBS RELOADS." has 35 characters: 22.5 blanks, rounded to even.
    EXPECT_NE(
        line.Sent().find("\r\n" + std::string(22, ' ') + "Please wait while Test BBS reloads."),
        std::string::npos);
    EXPECT_EQ(line.Sent().find('\x1b'), std::string::npos) << "no ANSI sequences";
    platform::SetConnection(nullptr);
  }
}

}  // namespace
