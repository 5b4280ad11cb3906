/*
 * Exercises ReadRecordBytes and WriteRecords on small files in a scratch directory, comparing
 * exact file contents and the RunTimeFault that a failing call throws. The fixture writes a
 * 30-byte file and installs a fake clock, so that time spent waiting for a lock can be read off
 * it. OtherNode holds a competing lock through its own descriptor, and LettingGoClock releases
 * that lock from inside a wait. FaultOf turns a thrown fault into a value whose number and
 * checkpoint can be compared.
 */
#include "platform/record_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/run_time_fault.h"
#include "support/fake_clock.h"
#include "support/scratch_directory.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Another node: its own open file and a lock on a range of it.
class OtherNode {
 public:
  // An F_OFD_SETLK lock belongs to the open file description, not to the process, so it conflicts
  // with locks taken through another open in this same test process. Classic F_SETLK locks of one
  // process never conflict with each other.
  OtherNode(const std::string& path, short type, off_t start, off_t length)
      : fd_(open(path.c_str(), O_RDWR)) {
    // Zeroed because open-file-description locks require l_pid to be 0.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    locked_ = fcntl(fd_, F_OFD_SETLK, &lock) == 0;
  }
  ~OtherNode() { LetGo(); }
  bool Locked() const { return locked_; }
  // Closing the sole descriptor of this open file releases its lock. Setting fd_ to -1 makes a
  // second call do nothing, so the destructor can follow an earlier release.
  void LetGo() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  bool locked_ = false;
};

// A clock on which the other node lets go of its lock after some of the door's waits.
class LettingGoClock : public FakeClock {
 public:
  LettingGoClock(OtherNode& node, int waits) : node_(node), waitsLeft_(waits) {}
  void Sleep(std::chrono::milliseconds duration) override {
    FakeClock::Sleep(duration);
    // Counts down to exactly 0 once; further sleeps take the count below zero and release nothing
    // more.
    if (--waitsLeft_ == 0) node_.LetGo();
  }

 private:
  OtherNode& node_;
  int waitsLeft_;
};

// A file of three 10-byte records, "record 0..", "record 1..", "record 2..".
class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetClock(&clock);
    dir.Write("users", "record 0..record 1..record 2..");
  }
  // The installed clock is a member of this fixture or a local of a test, so the pointer must not
  // outlive them.
  void TearDown() override { platform::SetClock(nullptr); }

  static platform::RecordWrite InPlace(const std::string& path, const std::string& bytes,
                                       int64_t offset, int16_t checkpoint) {
    platform::RecordWrite write;
    write.path = path;
    write.bytes = AsBytes(bytes);
    write.offset = offset;
    write.checkpoint = checkpoint;
    return write;
  }
  static platform::RecordWrite Appended(const std::string& path, const std::string& bytes,
                                        int64_t recordSize, int16_t checkpoint) {
    platform::RecordWrite write;
    write.path = path;
    write.bytes = AsBytes(bytes);
    write.placement = platform::RecordWrite::kAppendRecord;
    write.recordSize = recordSize;
    write.checkpoint = checkpoint;
    return write;
  }

  // Runs the operation and returns a copy of its fault. Without a fault the failure is recorded
  // but not fatal, and the caller goes on to compare a default-constructed one.
  template <typename Operation>
  static RunTimeFault FaultOf(Operation operation) {
    try {
      operation();
    } catch (const RunTimeFault& fault) {
      return fault;
    }
    ADD_FAILURE() << "no fault";
    return {};
  }

  ScratchDirectory dir;
  FakeClock clock;
};

TEST_F(RecordFileTest, ReadsARecordOrFaultsWithTheDosErrorOfTheFile) {
  EXPECT_EQ(platform::ReadRecordBytes("users", 10, 10, 7), AsBytes("record 1.."));

  mkfifo("fifo", 0644);  // never opened: a FIFO would block the read
  struct Case {
    const char* path;
    int64_t offset;
    size_t size;
    int16_t errorNumber;
  };
  // The file is 30 bytes long: 10 bytes at 25 would end at 35, and even 1 byte at 30 lies past the
  // end, so both give 62. A negative offset gives 63 instead. A missing file and a missing
  // directory are told apart as 53 and 76.
  const Case cases[] = {
      {"missing", 0, 10, 53}, {"gone/users", 0, 10, 76}, {"fifo", 0, 10, 53},
      {"users", 25, 10, 62},  {"users", 30, 1, 62},      {"users", -10, 10, 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " at " + std::to_string(c.offset));
    RunTimeFault fault = FaultOf([&] { platform::ReadRecordBytes(c.path, c.offset, c.size, 7); });
    EXPECT_EQ(fault.errorNumber, c.errorNumber);
    EXPECT_EQ(fault.checkpoint, 7);
  }
}

// Records are locked one by one: another node's lock on a neighbouring record is no obstacle,
// its lock on the record itself holds the door off for about two seconds and then faults.
TEST_F(RecordFileTest, WaitsForAnotherNodesLockOnTheSameRecordOnly) {
  struct Case {
    const char* name;
    short type;
    off_t start;
    bool blocksRead;
    bool blocksWrite;
  };
  // Record 1 covers bytes 10 to 19. A read lock can be shared with a reader but not with a writer;
  // the locks on 0 to 9 and 20 to 29 touch the record without overlapping it.
  const Case cases[] = {
      {"a read lock on the record", F_RDLCK, 10, false, true},
      {"a write lock on the record", F_WRLCK, 10, true, true},
      {"a write lock on the record before it", F_WRLCK, 0, false, false},
      {"a write lock on the record after it", F_WRLCK, 20, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OtherNode node("users", c.type, c.start, 10);
    ASSERT_TRUE(node.Locked());
    // Starting from a whole minute lets the second field serve as the time waited. It is set again
    // before the write, or the read's two seconds would be counted twice.
    clock.Set(12, 0, 0);
    if (c.blocksRead) {
      EXPECT_EQ(FaultOf([] { platform::ReadRecordBytes("users", 10, 10, 7); }).errorNumber, 70);
      EXPECT_EQ(clock.Now().second, 2) << "about two seconds of waiting";
      clock.Set(12, 0, 0);
    } else {
      EXPECT_EQ(platform::ReadRecordBytes("users", 10, 10, 7), AsBytes("record 1.."));
    }
    if (c.blocksWrite) {
      EXPECT_EQ(FaultOf([] {
                  platform::WriteRecords({InPlace("users", "RECORD 1!!", 10, 9)});
                }).errorNumber,
                70);
      EXPECT_EQ(dir.Read("users"), "record 0..record 1..record 2..");
      EXPECT_EQ(clock.Now().second, 2) << "about two seconds of waiting";
    } else {
      platform::WriteRecords({InPlace("users", "RECORD 1!!", 10, 9)});
      EXPECT_EQ(dir.Read("users"), "record 0..RECORD 1!!record 2..");
      // The next case expects the original bytes, which this write has just replaced.
      dir.Write("users", "record 0..record 1..record 2..");
    }
  }
}

TEST_F(RecordFileTest, ALockLetGoWithinTheWaitLetsTheWriteThrough) {
  OtherNode node("users", F_WRLCK, 10, 10);
  ASSERT_TRUE(node.Locked());
  // The lock goes during the thirtieth wait, which has to come before the door gives up; the write
  // then proceeds in the same call.
  LettingGoClock letting(node, 30);
  platform::SetClock(&letting);
  platform::WriteRecords({InPlace("users", "RECORD 1!!", 10, 9)});
  EXPECT_EQ(dir.Read("users"), "record 0..RECORD 1!!record 2..");
}

TEST_F(RecordFileTest, AppendsAfterTheLastWholeRecord) {
  struct Case {
    const char* name;
    std::string before;  // empty: no file
    std::string after;
  };
  // With 5-byte records, the 7 bytes of "one\r\ntw" hold one whole record, so the new one starts
  // at offset 5 and covers the torn "tw".
  const Case cases[] = {
      {"after whole records", "one\r\ntwo\r\n", "one\r\ntwo\r\nnew\r\n"},
      {"over a torn last record", "one\r\ntw", "one\r\nnew\r\n"},
      {"into a new file", "", "new\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("log");
    if (!c.before.empty()) dir.Write("log", c.before);
    platform::WriteRecords({Appended("log", "new\r\n", 5, 3)});
    EXPECT_EQ(dir.Read("log"), c.after);
  }
}

// Every file is checked before the first byte is written: a failure leaves all of them as they
// were, and a file that the failed set would have created is not left behind.
TEST_F(RecordFileTest, AFailingEntryLeavesEveryFileAsItWas) {
  dir.Write("readonly", "record 0..");
  chmod("readonly", 0444);
  struct Case {
    const char* name;
    platform::RecordWrite failing;
    int16_t errorNumber;
  };
  // A write at 25 faults with 63, where a read at the same place gives 62: an in-place write does
  // not extend the file.
  const Case cases[] = {
      {"a missing file", InPlace("missing", "RECORD 0!!", 0, 4), 53},
      {"a missing directory", InPlace("gone/users", "RECORD 0!!", 0, 4), 76},
      {"a read-only file", InPlace("readonly", "RECORD 0!!", 0, 4), 70},
      {"a record beyond the end", InPlace("users", "RECORD 3!!", 25, 4), 63},
      {"a negative offset", InPlace("users", "RECORD 0!!", -10, 4), 63},
      {"an append in a missing directory", Appended("gone/log", "new\r\n", 5, 4), 76},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunTimeFault fault = FaultOf([&] {
      // The failing entry comes last, after a valid change and a valid append, so writing entry by
      // entry would already have altered "users" and created "new log".
      platform::WriteRecords(
          {InPlace("users", "RECORD 1!!", 10, 1), Appended("new log", "new\r\n", 5, 2), c.failing});
    });
    EXPECT_EQ(fault.errorNumber, c.errorNumber);
    EXPECT_EQ(fault.checkpoint, 4) << "the failing entry's checkpoint";
    EXPECT_EQ(dir.Read("users"), "record 0..record 1..record 2..");
    EXPECT_FALSE(std::filesystem::exists("new log"));
  }
  chmod("readonly", 0644);
}

}  // namespace
