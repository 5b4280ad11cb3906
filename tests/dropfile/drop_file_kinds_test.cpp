// The table of drop-file families: every line-oriented family is read and written through it
// with the same failures, and the session end's write-back runs the writer of the kind read.
#include <sys/resource.h>

#include <cctype>
#include <csignal>

#include "dropfile/drop_files.h"
#include "platform/run_time_fault.h"
#include "platform/text_screen.h"
#include "text_drop_file_test_support.h"

namespace text_drop_file_test {
namespace {

namespace fs = std::filesystem;

// The families whose file is one text format, those written back or every one of them.
std::vector<const DropFileKind*> TextKinds(bool writtenBackOnly) {
  std::vector<const DropFileKind*> kinds;
  for (const DropFileKind& kind : DropFileKinds()) {
    if (kind.text != nullptr && (!writtenBackOnly || WrittenBack(kind))) kinds.push_back(&kind);
  }
  return kinds;
}

// A file name as a test name: DOOR.SYS gives DOORSYS.
std::string KindName(const ::testing::TestParamInfo<const DropFileKind*>& info) {
  std::string name = ExampleFileName(*info.param);
  std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
  return name;
}

class MissingDropFile : public TextDropFileTest,
                        public ::testing::WithParamInterface<const DropFileKind*> {};

TEST_P(MissingDropFile, ShowsTheMessageWaitsAndFaults) {
  const TextFormat& format = *GetParam()->text;
  Session().dropFilePath = (directory / ExampleFileName(*GetParam())).string();
  platform::Screen().Reset();
  int bells = platform::Screen().BellCount();
  SessionRecord record = Session();
  try {
    ReadTextDropFile(format, record);
    FAIL() << "no fault";
  } catch (const RunTimeFault& fault) {
    EXPECT_EQ(fault.errorNumber, 53);
    EXPECT_EQ(fault.checkpoint, format.readCheckpoint);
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
}

INSTANTIATE_TEST_SUITE_P(DropFileKinds, MissingDropFile, ::testing::ValuesIn(TextKinds(false)),
                         KindName);

// Whatever fails, the family's reader leaves the session as it was, its kind included.
TEST_F(TextDropFileTest, AFailedReadLeavesTheSessionUntouched) {
  for (const DropFileKind& kind : DropFileKinds()) {
    SCOPED_TRACE(kind.name);
    ResetSession();
    Session().dropFilePath = (directory / ExampleFileName(kind)).string();
    EXPECT_THROW(ReadDropFile(kind.type), RunTimeFault);
    EXPECT_EQ(Session().dropFileType, DropFileType::kLocal);
    EXPECT_EQ(Session().dropFilePath, (directory / ExampleFileName(kind)).string());
  }
}

class WriteFailure : public TextDropFileTest,
                     public ::testing::WithParamInterface<const DropFileKind*> {
 protected:
  std::string Name() { return ExampleFileName(*GetParam()); }
  void ExpectFault(int16_t errorNumber) {
    try {
      WriteDropFile(GetParam()->type);
      FAIL() << "no fault";
    } catch (const RunTimeFault& fault) {
      EXPECT_EQ(fault.errorNumber, errorNumber);
      EXPECT_EQ(fault.checkpoint, GetParam()->text->writeCheckpoint);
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
  Session().dropFilePath = (directory / "NODE9" / Name()).string();
  ExpectFault(76);
}

// A full disk: the new file cannot be written whole, and the BBS keeps the old one.
TEST_P(WriteFailure, FullDiskKeepsTheOldFile) {
  PlaceDropFile(Name(), "OLD\r\n");
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit tiny = saved;
  tiny.rlim_cur = 8;
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &tiny);
  ExpectFault(57);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(ReadBytes(directory / Name()), "OLD\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{Name()});
}

// A drop file the BBS made read-only is not replaced behind its back, also for root.
TEST_P(WriteFailure, ReadOnlyFileKeepsTheOldFile) {
  fs::path path = PlaceDropFile(Name(), "OLD\r\n");
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ExpectFault(70);
  EXPECT_EQ(ReadBytes(path), "OLD\r\n");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(Names(), std::vector<std::string>{Name()});
}

INSTANTIATE_TEST_SUITE_P(DropFileKinds, WriteFailure, ::testing::ValuesIn(TextKinds(true)),
                         KindName);

class WriteDropFileDispatch : public TextDropFileTest,
                              public ::testing::WithParamInterface<std::pair<int16_t, bool>> {};

// Kinds without a writer write nothing; only those that are no drop file at all are an error.
TEST_P(WriteDropFileDispatch, WritesNothingForKindsWithoutAWriter) {
  Session().dropFileType = static_cast<DropFileType>(GetParam().first);
  Session().dropFilePath = (directory / "GTUSER.BBS").string();
  EXPECT_EQ(WriteDropFile(), GetParam().second);
  EXPECT_TRUE(fs::is_empty(directory));
}

INSTANTIATE_TEST_SUITE_P(
    DropFileKinds, WriteDropFileDispatch,
    ::testing::Values(std::pair<int16_t, bool>{0, false}, std::pair<int16_t, bool>{5, true},
                      std::pair<int16_t, bool>{9, true}, std::pair<int16_t, bool>{11, true},
                      std::pair<int16_t, bool>{12, false}, std::pair<int16_t, bool>{-1, false}));

// Given 5 minutes by the sysop and in the door for 10: the minutes of this moment go back.
TEST_F(TextDropFileTest, WriteDropFileWritesTheMinutesLeftNow) {
  fs::path path = PlaceDropFile("DOOR.SYS", Fixture("door_sys_52.txt"));
  ReadDropFile(DropFileType::kDoorSys);
  Session().startMinute = 21 * 60 + 7;
  Session().minutesAdjust = -5;
  clock.time.minute += 10;

  EXPECT_TRUE(WriteDropFile());
  EXPECT_EQ(Lines(ReadBytes(path), "\r\n").at(18), std::to_string(90 + 5 - 10));
}

}  // namespace
}  // namespace text_drop_file_test
