#include "platform/dos_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/scratch_directory.h"

namespace {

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
