#include "platform/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_clock.h"
#include "support/scratch_directory.h"

namespace {

struct SplitCase {
  std::string text;
  std::vector<std::string> lines;
};

TEST(SplitLinesTest, EndsLinesAtCrLfLfAloneOrCrAlone) {
  const SplitCase cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\rc\r\n", {"a", "b", "c"}},
      {"\r\n\r\n", {"", ""}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb\n\n", {"a", "", "b", ""}},
      {"a\r", {"a"}},
      {"one\ntwo\nthree", {"one", "two", "three"}},
      {"one\rtwo\rthree\r", {"one", "two", "three"}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(platform::SplitLines(c.text), c.lines) << testing::PrintToString(c.text);
    const std::vector<std::string_view> views = platform::SplitLineViews(c.text);
    EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.lines);
  }
}

// A node directory as a DOS BBS names it: upper case in its files, mixed case on disk.
class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories("Node1/Sub");
    dir.Write("Node1/Pcboard.Sys", "record");
    dir.Write("Node1/Sub/caller.log", "log");
    dir.Write("score", "first\r\nsecond\r\n");
  }
  ScratchDirectory dir;
};

TEST_F(DosFilesTest, ResolvesEachComponentWithoutRegardToCase) {
  struct Case {
    const char* dosPath;
    std::string path;
  };
  const Case cases[] = {
      {"Node1/Pcboard.Sys", "Node1/Pcboard.Sys"},
      {"NODE1\\PCBOARD.SYS", "Node1/Pcboard.Sys"},
      {"node1/sub/CALLER.LOG", "Node1/Sub/caller.log"},
      {"NODE1\\NEW.TXT", "Node1/NEW.TXT"},  // about to be created: kept as written
      {"NODE1\\GONE\\PCBOARD.SYS", "Node1/GONE/PCBOARD.SYS"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::ResolveDosPath(c.dosPath), c.path) << c.dosPath;
  const std::string absolute = (dir.Path() / "NODE1" / "PCBOARD.SYS").string();
  EXPECT_EQ(platform::ResolveDosPath(absolute), (dir.Path() / "Node1/Pcboard.Sys").string());
}

TEST_F(DosFilesTest, DosOpenErrorNamesWhyAFileCannotBeRead) {
  mkfifo("fifo", 0644);
  struct Case {
    const char* dosPath;
    int error;
  };
  const Case cases[] = {
      {"NODE1\\PCBOARD.SYS", 0}, {"NODE1\\MISSING", 53}, {"NODE1", 75}, {"fifo", 53}, {"", 64},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::DosOpenError(c.dosPath), c.error) << c.dosPath;
  EXPECT_TRUE(platform::DosFileExists("node1\\pcboard.sys"));
  EXPECT_FALSE(platform::DosFileExists("fifo"));
  EXPECT_FALSE(platform::DosFileExists("NODE1"));
}

TEST_F(DosFilesTest, ReadWholeFileReadsRegularFilesOnlyAndStopsAtTheLimit) {
  mkfifo("fifo", 0644);  // would block an open for reading
  EXPECT_EQ(platform::ReadWholeFile("SCORE"), "first\r\nsecond\r\n");
  EXPECT_EQ(platform::ReadWholeFile("SCORE", 5), "first");
  EXPECT_EQ(platform::ReadWholeFile("fifo"), std::nullopt);
  EXPECT_EQ(platform::ReadWholeFile("NODE1"), std::nullopt);
  EXPECT_EQ(platform::ReadWholeFile("MISSING"), std::nullopt);
  EXPECT_EQ(platform::FileLength("score"), 15);
  EXPECT_EQ(platform::FileLength("MISSING"), std::nullopt);
}

TEST_F(DosFilesTest, WriteFileAtomicallyReplacesTheFileWholeAndKeepsItsPermissions) {
  chmod("score", 0640);
  EXPECT_EQ(platform::WriteFileAtomically("SCORE", "new\r\n"), 0);
  EXPECT_EQ(dir.Read("score"), "new\r\n");
  struct stat info {};
  ASSERT_EQ(stat("score", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(platform::WriteFileAtomically("NODE1\\GONE\\FILE", "x"), 76);
  EXPECT_EQ(platform::AppendToFile("NODE1\\GONE\\FILE", "x"), 76);
  EXPECT_EQ(platform::AppendToFile("SCORE", "more\r\n"), 0);
  EXPECT_EQ(dir.Read("score"), "new\r\nmore\r\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Node1", "score"})) << "no temporary file stays";
}

TEST_F(DosFilesTest, RemovesOnlyTheTemporaryFilesOfProcessesNoLongerRunning) {
  pid_t finished = fork();
  if (finished == 0) _exit(0);
  waitpid(finished, nullptr, 0);
  const std::string dead = ".tavoli-tmp." + std::to_string(finished) + ".1";
  const std::string running = ".tavoli-tmp." + std::to_string(getppid()) + ".1";
  const std::string own = ".tavoli-tmp." + std::to_string(getpid()) + ".1";
  for (const std::string& name : {dead, running, own}) dir.Write(name, "half");
  platform::RemoveStaleTemporaryFiles("SCORE");
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_TRUE(std::filesystem::exists(running));
  EXPECT_TRUE(std::filesystem::exists(own));
  EXPECT_TRUE(std::filesystem::exists("score"));
}

bool callerGone = false;
bool CallerGone() { return callerGone; }

// A clock on which the holder of the lock lets go after some of the waiter's sleeps.
class LettingGoClock : public FakeClock {
 public:
  LettingGoClock(std::optional<platform::ExclusiveLock>& held, int sleeps)
      : held_(held), sleepsLeft_(sleeps) {}
  void Sleep(std::chrono::milliseconds duration) override {
    FakeClock::Sleep(duration);
    if (--sleepsLeft_ == 0) held_.reset();
  }

 private:
  std::optional<platform::ExclusiveLock>& held_;
  int sleepsLeft_;
};

TEST_F(DosFilesTest, AnExclusiveLockWaitsUntilItsHolderLetsGoOrTheCallerGoes) {
  std::optional<platform::ExclusiveLock> held;
  held.emplace("SCORE.LCK");
  ASSERT_EQ(held->Error(), 0);
  LettingGoClock clock(held, 10);
  platform::SetClock(&clock);
  {
    platform::ExclusiveLock waiting("score.lck", CallerGone);
    EXPECT_EQ(waiting.Error(), 0);
    EXPECT_FALSE(waiting.GaveUp());
    EXPECT_FALSE(held.has_value()) << "granted only once the holder let go";

    callerGone = true;
    platform::ExclusiveLock abandoned("SCORE.LCK", CallerGone);
    EXPECT_TRUE(abandoned.GaveUp());
    EXPECT_NE(abandoned.Error(), 0);
    callerGone = false;
  }
  EXPECT_EQ(platform::ExclusiveLock("NODE1\\GONE\\SCORE.LCK").Error(), 76);
  EXPECT_TRUE(std::filesystem::exists("SCORE.LCK")) << "the lock file stays";
  platform::SetClock(nullptr);
}

constexpr uid_t kOtherUser = 65534;  // nobody

// Links in the door's directory as root meets them: its own, another user's, and links to
// files of either.
class LinkRuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
    directory_.Write("own.txt", "own\n");
    directory_.Write("other.txt", "other\n");
    ASSERT_EQ(chown("other.txt", kOtherUser, kOtherUser), 0);
    std::filesystem::create_symlink("own.txt", "to-own");
    std::filesystem::create_symlink("to-own", "chain");
    std::filesystem::create_symlink("other.txt", "to-other");
    std::filesystem::create_symlink("missing.txt", "dangling");
    std::filesystem::create_symlink("own.txt", "planted");
    ASSERT_EQ(lchown("planted", kOtherUser, kOtherUser), 0);
    // In a directory of the other user, that user's links are the directory owner's own.
    std::filesystem::create_directory("theirs");
    ASSERT_EQ(chown("theirs", kOtherUser, kOtherUser), 0);
    std::filesystem::create_symlink("../own.txt", "theirs/to-own");
    ASSERT_EQ(lchown("theirs/to-own", kOtherUser, kOtherUser), 0);
  }

  ScratchDirectory directory_;
};

TEST_F(LinkRuleTest, FollowsOnlyLinksOfTrustedUsersToFilesOfTheDoorsUser) {
  struct Case {
    const char* name;
    const char* path;
    const char* refusal;
  };
  const Case cases[] = {
      {"own.txt", "own.txt", ""},
      {"new.txt", "new.txt", ""},
      {"to-own", "./own.txt", ""},
      {"chain", "./own.txt", ""},
      {"theirs/to-own", "theirs/../own.txt", ""},
      {"to-other", "", "a link to ./other.txt, which another user owns"},
      {"dangling", "", "a link to ./missing.txt, which does not exist"},
      {"planted", "", "a link that another user made"},
  };
  for (const Case& c : cases) {
    platform::WriteTarget target = platform::TargetOfWrite(c.name);
    EXPECT_EQ(target.path, c.path) << c.name;
    EXPECT_EQ(target.refusal, c.refusal) << c.name;
  }
}

TEST_F(LinkRuleTest, AppendsAndReplacesThroughAllowedLinksOnly) {
  EXPECT_EQ(platform::AppendToFile("to-own", "more\n"), 0);
  EXPECT_EQ(platform::WriteFileAtomically("chain", "whole\n"), 0);
  EXPECT_EQ(directory_.Read("own.txt"), "whole\n");
  EXPECT_TRUE(std::filesystem::is_symlink("to-own"));

  for (const char* refused : {"to-other", "dangling", "planted"}) {
    EXPECT_EQ(platform::AppendToFile(refused, "appended\n"), 70) << refused;
    EXPECT_EQ(platform::WriteFileAtomically(refused, "replaced\n"), 70) << refused;
    EXPECT_TRUE(std::filesystem::is_symlink(refused)) << refused;
  }
  EXPECT_EQ(directory_.Read("other.txt"), "other\n");
  EXPECT_EQ(directory_.Read("own.txt"), "whole\n");
  EXPECT_FALSE(std::filesystem::exists("missing.txt"));
}

}  // namespace
