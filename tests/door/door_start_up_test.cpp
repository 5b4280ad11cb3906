#include "door/door_start_up.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "door/command_line.h"
#include "door/exit_codes.h"
#include "door/session_end.h"
#include "door/session_log.h"
#include "platform/run_time_fault.h"
#include "platform/serial_port.h"
#include "support/door_fixture.h"
#include "support/scratch_directory.h"

namespace {

// A DOOR.SYS of 52 lines for a caller on COM1 at 38400 with 60 minutes.
std::string DoorSysLines() {
  std::vector<std::string> lines(52);
  lines[0] = "COM1:";
  lines[1] = "38400";
  lines[9] = "ALICE CALLER";
  lines[18] = "60";
  lines[19] = "GR";
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string Repeated(const std::string& part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

// Sets or clears an environment variable for the life of the object.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) previous_ = old;
    value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  }
  ~EnvironmentVariable() { previous_ ? setenv(name_, previous_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

class DoorStartUpTest : public DoorFixture {
 protected:
  void TearDown() override {
    platform::DisarmCarrierLoss();
    CloseConfigurationFile();
    DoorFixture::TearDown();
  }

  // The configuration file TAVOLI.CFG naming dropFile, with any further lines.
  void WriteConfiguration(const std::string& dropFile, std::vector<std::string> more = {}) {
    std::string text = dropFile + "\r\nTest BBS\r\n Sy \r\n Op \r\n";
    for (const std::string& line : more) text += line + "\r\n";
    directory.Write("TAVOLI.CFG", text);
  }

  void StartWith(std::vector<std::string> words) {
    std::vector<char*> argv{const_cast<char*>("tavoli")};
    for (std::string& word : words) argv.push_back(word.data());
    SetProgramArguments(static_cast<int>(argv.size()), argv.data());
    DoorStartUp();
  }

  // The fault the start-up ends in, or nothing when it returns.
  std::optional<RunTimeFault> FaultOf(std::vector<std::string> words) {
    try {
      StartWith(std::move(words));
    } catch (const RunTimeFault& fault) {
      return fault;
    }
    return std::nullopt;
  }

  ScratchDirectory directory;
};

TEST_F(DoorStartUpTest, CommandLineOptionsAreTheWordsAfterTheConfigurationPath) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::optional<std::string> irq;
    int16_t useFossil;
    int16_t irqNumber;
  };
  const Case cases[] = {
      {"no options", {"TAVOLI.CFG"}, std::nullopt, 0, 0},
      {"/FD", {"TAVOLI.CFG", "/FD"}, std::nullopt, 1, 0},
      {"/fd in lower case", {"TAVOLI.CFG", "/fd"}, std::nullopt, 1, 0},
      {"/7", {"TAVOLI.CFG", "/7"}, std::nullopt, 0, 7},
      {"/10", {"TAVOLI.CFG", "/10"}, std::nullopt, 0, 10},
      {"only the first slash counts", {"TAVOLI.CFG", "/FD", "/5"}, std::nullopt, 1, 0},
      {"a number then /FD", {"TAVOLI.CFG", "/3", "/FD"}, std::nullopt, 1, 3},
      {"%IRQ% with a slash", {"TAVOLI.CFG", "/%IRQ%"}, "5", 0, 5},
      {"%IRQ% with a star", {"TAVOLI.CFG", "*", "%IRQ%"}, "11", 0, 11},
      {"%IRQ% alone", {"TAVOLI.CFG", "%IRQ%"}, "5", 0, 0},
      {"%IRQ% with IRQ unset", {"TAVOLI.CFG", "/%IRQ%"}, std::nullopt, 0, 0},
      {"a path with /FD in it", {"./fd/TAVOLI.CFG"}, std::nullopt, 0, 0},
      {"a path with a slash and digits", {"./42/TAVOLI.CFG"}, std::nullopt, 0, 0},
      {"such a path and /7", {"./42/TAVOLI.CFG", "/7"}, std::nullopt, 0, 7},
  };
  directory.Write("DOOR.SYS", DoorSysLines());
  WriteConfiguration("DOOR.SYS");
  for (const char* subdirectory : {"fd", "42"}) {
    std::filesystem::create_directory(directory.Path() / subdirectory);
    std::filesystem::copy(directory.Path() / "TAVOLI.CFG", directory.Path() / subdirectory);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSession();
    EnvironmentVariable irq("IRQ", c.irq);
    StartWith(c.words);
    EXPECT_EQ(Session().useFossil, c.useFossil);
    EXPECT_EQ(Session().irqNumber, c.irqNumber);
    EXPECT_EQ(Session().commandLine, c.words[0]) << "the path keeps its case";
    EXPECT_EQ(Session().dropFileType, DropFileType::kDoorSys);
    EXPECT_EQ(Session().localMode, 0);
    if (c.useFossil == 1) {
      EXPECT_EQ(Session().fossilStatus, 6484);
    }
    EXPECT_TRUE(platform::CarrierLossArmed());
    platform::DisarmCarrierLoss();
  }
}

TEST_F(DoorStartUpTest, LocalInAnyCaseIsACommandLineLocalSession) {
  std::filesystem::create_directory(directory.Path() / "local");
  directory.Write("local/TAVOLI.CFG", "DOOR.SYS\r\nTest BBS\r\nSy\r\nOp\r\n");
  directory.Write("DOOR.SYS", DoorSysLines());
  struct Case {
    std::vector<std::string> words;
    bool local;
  };
  const Case cases[] = {{{"LOCAL"}, true},
                        {{"local"}, true},
                        {{"Local"}, true},
                        {{"TAVOLI.CFG", "local"}, true},
                        {{"TAVOLI.CFG", "/FD", "LOCAL"}, true},
                        {{(directory.Path() / "local" / "TAVOLI.CFG").string()}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back());
    ResetSession();
    StartWith(c.words);
    SessionRecord& session = Session();
    if (!c.local) {
      EXPECT_EQ(session.dropFileType, DropFileType::kDoorSys)
          << "a directory named local is no option";
      platform::DisarmCarrierLoss();
      continue;
    }
    EXPECT_EQ(session.dropFileType, DropFileType::kLocal);
    EXPECT_EQ(session.userName, "SysOp");
    EXPECT_EQ(session.firstName, "SysOp");
    EXPECT_EQ(session.minutesAtEntry, 999);
    EXPECT_EQ(session.bbsName, "Local");
    EXPECT_EQ(session.localMode, 1);
    EXPECT_EQ(session.isSysop, 1);
    EXPECT_EQ(session.connectSpeed, "LOCAL");
    EXPECT_EQ(session.logonTimeText, "12:00");
    EXPECT_EQ(session.logonMinute, 720);
    EXPECT_EQ(session.lastCallDate, "051495");
    EXPECT_EQ(session.ansiDetected, -1);
    EXPECT_FALSE(platform::CarrierLossArmed()) << "no port";
  }
  EXPECT_EQ(caller.Sent(), "");
}

TEST_F(DoorStartUpTest, EveryPlaceholderIsReplaced) {
  EnvironmentVariable drive("PCBDRIVE", "");
  EnvironmentVariable dir("PCBDIR", "/srv/Bbs");
  EnvironmentVariable node("PCBNODE", "7");
  EnvironmentVariable wildcat("WCNODEID", "2");
  WriteConfiguration("  %pcbdrive%%PCBDIR%\\node%PCBNODE%\\%PCBNODE%%WCNODEID%door.sys  ");
  std::optional<RunTimeFault> fault = FaultOf({"TAVOLI.CFG", "/FD"});
  ASSERT_TRUE(fault) << "the file does not exist";
  EXPECT_EQ(fault->checkpoint, 30);
  EXPECT_EQ(Session().dropFilePath, "/srv/Bbs\\NODE7\\72DOOR.SYS");
  EXPECT_EQ(Session().bbsName, "Test BBS");
  EXPECT_EQ(Session().sysopName, "Sy Op");
}

// A configuration mistake is shown on the local screen and logged; nothing reaches the caller.
TEST_F(DoorStartUpTest, ABadPlaceholderIsAConfigurationErrorThatNamesIt) {
  EnvironmentVariable node("PCBNODE", std::nullopt);
  struct Case {
    const char* line;
    const char* logged;
  };
  const Case cases[] = {
      {"node%PCBNODE%/DOOR.SYS",
       "Configuration error in TAVOLI.CFG: %PCBNODE% names the environment variable PCBNODE, "
       "which is not set."},
      {"node%PCBNODE/DOOR.SYS",
       "Configuration error in TAVOLI.CFG: the placeholder %PCBNODE/DOOR.SYS has no closing %."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ResetSession();
    std::filesystem::remove(directory.Path() / "TAVOLI.LOG");
    WriteConfiguration(c.line);
    EXPECT_THROW(StartWith({"TAVOLI.CFG", "/FD"}), ProgramExit);
    EXPECT_EQ(LocalRow(2).substr(0, 34), "Configuration error!  Line 1 of TA");
    std::string log = directory.Read("TAVOLI.LOG");
    EXPECT_NE(log.find(" node - error: " + std::string(c.logged) + "\n"), std::string::npos) << log;
  }
  EXPECT_EQ(caller.Sent(), "");
}

// The faults of the configuration file stay those of the PC (53 and 62 at place 10); the
// session log says what was wrong.
TEST_F(DoorStartUpTest, AnEmptyShortOrBinaryConfigurationFileIsNamedInTheLog) {
  struct Case {
    const char* name;
    std::optional<std::string> contents;
    std::optional<int16_t> errorNumber;
    const char* detail;
  };
  const Case cases[] = {
      {"missing", std::nullopt, 53, "the configuration file TAVOLI.CFG is missing"},
      {"empty", "", 62, "the configuration file TAVOLI.CFG is empty; it needs 4"},
      {"one line", "DOOR.SYS\r\n", 62, "the configuration file TAVOLI.CFG has only 1 line;"},
      {"three lines", "DOOR.SYS\nBBS\nSy\n", 62, "TAVOLI.CFG has only 3 lines;"},
      {"binary",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0\n\n\n\n",
                   14),
       std::nullopt, "configuration error: TAVOLI.CFG is not a text file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSession();
    std::filesystem::remove(directory.Path() / "TAVOLI.CFG");
    if (c.contents) directory.Write("TAVOLI.CFG", *c.contents);
    std::optional<int16_t> errorNumber;
    try {
      StartWith({"TAVOLI.CFG", "/FD"});
    } catch (const RunTimeFault& fault) {
      errorNumber = fault.errorNumber;
      EXPECT_EQ(fault.checkpoint, 10);
      EXPECT_THROW(ReportError(fault.errorNumber, fault.checkpoint), ProgramExit);
    } catch (const ProgramExit&) {
    }
    EXPECT_EQ(errorNumber, c.errorNumber);
    EXPECT_NE(directory.Read("TAVOLI.LOG").find(c.detail), std::string::npos)
        << directory.Read("TAVOLI.LOG");
  }
  EXPECT_EQ(caller.Sent(), "");
}

// Which reader runs shows in the checkpoint of its missing-file fault.
TEST_F(DoorStartUpTest, TheEndOfTheDropFilePathChoosesTheReader) {
  struct Case {
    const char* path;
    int16_t checkpoint;
  };
  const Case cases[] = {
      {"PCBOARD.SYS", 50},    {"USERS.SYS", 80},    {"DOOR.SYS", 30},
      {"node1/door.sys", 30}, {"GAMEDOOR.SYS", 30}, {"CALLINFO.BBS", 20},
      {"DORINFO1.DEF", 40},   {"DORINFO.DEF", 40},  {"C:\\BBS\\DORINFO3.DEF", 40},
      {"SFDOORS.DAT", 120},   {"USERINFO.DAT", 30}, {"GTUSER.BBS", 45},
      {"TRIBBS.SYS", 73},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ResetSession();
    WriteConfiguration(c.path);
    std::optional<RunTimeFault> fault = FaultOf({"TAVOLI.CFG", "/FD"});
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->errorNumber, 53);
    EXPECT_EQ(fault->checkpoint, c.checkpoint);
    if (c.checkpoint != 80) {  // USERS.SYS misses the PCBOARD.SYS beside it, said otherwise
      EXPECT_EQ(LocalRow(19), std::string(19, ' ') + "Error reading System File!!");
    }
  }
}

TEST_F(DoorStartUpTest, UserInfoIsReadAfterTheDoorSysOfItsDirectory) {
  std::filesystem::create_directory(directory.Path() / "node2");
  directory.Write("node2/DOOR.SYS", DoorSysLines());
  WriteConfiguration("NODE2\\USERINFO.DAT");
  std::optional<RunTimeFault> fault = FaultOf({"TAVOLI.CFG", "/FD"});
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->checkpoint, 75) << "DOOR.SYS read, then USERINFO.DAT missing";

  directory.Write("node2/USERINFO.DAT", "ALICE CALLER\r\n38400\r\n");
  ResetSession();
  EXPECT_FALSE(FaultOf({"TAVOLI.CFG", "/FD"}));
  EXPECT_EQ(Session().dropFileType, DropFileType::kUserInfoDat);
  EXPECT_EQ(Session().dropFilePath, "NODE2\\USERINFO.DAT");
  EXPECT_EQ(Session().minutesAtEntry, 0) << "line 8 of USERINFO.DAT wins over DOOR.SYS";
}

TEST_F(DoorStartUpTest, GtUserTakesPortAndNodeFromConfigurationLinesFiveAndSix) {
  struct Case {
    const char* name;
    std::vector<std::string> more;
    int16_t comPort;
    int16_t nodeNumber;
  };
  const Case cases[] = {{"four lines", {}, 1, 1},
                        {"five lines", {"3"}, 3, 1},
                        {"six lines", {"2", "5"}, 2, 5},
                        {"zeros are raised to 1", {"0", "0"}, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSession();
    WriteConfiguration("GTUSER.BBS", c.more);
    std::optional<RunTimeFault> fault = FaultOf({"TAVOLI.CFG"});
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->checkpoint, 45);
    EXPECT_EQ(Session().comPort, c.comPort);
    EXPECT_EQ(Session().nodeNumber, c.nodeNumber);
  }
}

TEST_F(DoorStartUpTest, AnUnknownDropFileIsAConfigurationErrorOnTheLocalScreen) {
  for (const char* path : {"CHAIN.TXT", "DOOR32.TXT", "DOOR.SYS.BAK", ""}) {
    SCOPED_TRACE(path);
    ResetSession();
    platform::Screen().Reset();
    WriteConfiguration(path);
    try {
      StartWith({"TAVOLI.CFG", "/FD"});
      ADD_FAILURE() << "the start-up went on";
    } catch (const ProgramExit& end) {
      EXPECT_EQ(end.exitCode, kExitConfigurationError);
    }
    EXPECT_EQ(LocalRow(2),
              "Configuration error!  You must specify the path to one of the following:");
    EXPECT_EQ(LocalRow(3), "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,");
    EXPECT_EQ(LocalRow(4), "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS or TRIBBS.SYS");
    EXPECT_FALSE(std::filesystem::exists(directory.Path() / "VELKOR.ERR"));
  }
  EXPECT_EQ(caller.Sent(), "") << "nothing reaches the caller";
}

TEST_F(DoorStartUpTest, ConfigurationFaultsAreAtCheckpointTen) {
  struct Case {
    const char* name;
    const char* contents;  // nullptr: no file
    int16_t errorNumber;
  };
  const Case cases[] = {{"missing", nullptr, 53},
                        {"three lines", "DOOR.SYS\r\nTest BBS\r\nSy\r\n", 62},
                        {"empty", "", 62}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSession();
    std::filesystem::remove(directory.Path() / "TAVOLI.CFG");
    if (c.contents) directory.Write("TAVOLI.CFG", c.contents);
    std::optional<RunTimeFault> fault = FaultOf({"TAVOLI.CFG", "/FD"});
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->errorNumber, c.errorNumber);
    EXPECT_EQ(fault->checkpoint, 10);
  }
}

TEST_F(DoorStartUpTest, NoConfigurationPathEndsWithTheBigErrorAndNoLog) {
  try {
    StartWith({});
    ADD_FAILURE() << "the start-up went on";
  } catch (const ProgramExit& end) {
    EXPECT_EQ(end.exitCode, kExitConfigurationError);
  }
  EXPECT_EQ(LocalRow(20), std::string(19, ' ') + "No Configuration file has been specified!");
  EXPECT_NE(LocalRow(8).find('#'), std::string::npos) << "ERROR! in block letters";
  EXPECT_FALSE(std::filesystem::exists(directory.Path() / "VELKOR.ERR"));
}

TEST_F(DoorStartUpTest, FileExistsAnswersMinusOneForAReadableFile) {
  directory.Write("SCORES.DAT", "x");
  directory.Write("ABCDEFGHI", "x");
  std::filesystem::create_directory(directory.Path() / "FOLDER");
  struct Case {
    std::string name;
    int16_t expected;
  };
  const Case cases[] = {{"SCORES.DAT", -1},
                        {"scores.dat", -1},
                        {std::string("SCORES.DAT\0junk", 15), -1},
                        {"MISSING.DAT", 0},
                        {"FOLDER", 0},
                        {"", 0},
                        {Repeated("./", 35) + "ABCDEFGHI" + "JUNK", -1},
                        {Repeated("./", 34) + "ABCDEFGHI" + "JUNK", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileExists(c.name), c.expected);
  }
  EXPECT_EQ(FileExists((directory.Path() / "SCORES.DAT").string()), -1);
}

}  // namespace
