// WritePcboardSys and WriteUsersSys: a write that fails, before or after the first file
// changed, leaves every file as it was.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "dropfile/pcboard_sys_session.h"
#include "dropfile/users_sys_session.h"

namespace {

using namespace pcboard_test;

TEST_F(PcboardSysTest, AFailedWriteFaultsAndLeavesEveryFileAsItWas) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int16_t goodbye;
    int16_t errorNumber;
    int16_t checkpoint;
  };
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
    PlayThePcboardSysSession();
    Session().goodbyeRequested = c.goodbye;
    c.arrange();
    auto before = Snapshot(dir.Path());

    RunTimeFault fault = WriteFault();
    EXPECT_EQ(fault.errorNumber, c.errorNumber);
    EXPECT_EQ(fault.checkpoint, c.checkpoint);
    EXPECT_EQ(Snapshot(dir.Path()), before);
    if (heldLock >= 0) close(heldLock);
    heldLock = -1;
    for (const std::string& path : {users(), pcboardSys(), callerLog()}) {
      chmod(path.c_str(), 0644);
    }
  }
}

TEST_F(PcboardSysTest, AWriteThatFailsHalfwayPutsTheEarlierRecordsBack) {
  // The caller log is the last file written; a file-size limit lets it fail after the users
  // file and PCBOARD.SYS have been rewritten.
  Bytes longLog;
  for (int i = 0; i < 40; ++i) longLog = Concatenated({longLog, AsBytes(LogLine("old call"))});
  WriteFile(callerLog(), longLog);
  ReadDropFile(DropFileType::kPcboardSys);
  PlayThePcboardSysSession();
  Session().goodbyeRequested = 1;
  auto before = Snapshot(dir.Path());

  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit limit = saved;
  limit.rlim_cur = longLog.size() + 100;
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limit);
  RunTimeFault fault = WriteFault();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(fault.checkpoint, 9921);
  EXPECT_EQ(Snapshot(dir.Path()), before);
}

TEST_F(UsersSysTest, AFailedWriteFaultsAndLeavesEveryFileAsItWas) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int16_t goodbye;
    int16_t errorNumber;
    int16_t checkpoint;
  };
  const std::vector<Case> cases = {
      {"USERS.SYS read-only", [&] { chmod(usersSys().c_str(), 0444); }, 0, 70, 9930},
      {"USERS.SYS cut short since it was read",
       [&] { std::filesystem::resize_file(usersSys(), 200); }, 1, 63, 9930},
      {"PCBOARD.SYS read-only", [&] { chmod(pcboardSys().c_str(), 0444); }, 0, 70, 9924},
      {"users file without the caller's record",
       [&] { std::filesystem::resize_file(users(), 400); }, 0, 63, 9935},
      {"caller log directory missing", [&] { Session().callerLogPath = In("gone/CALLER"); }, 1, 76,
       180},
      {"page length beyond a byte", [] { Session().pageLength = 256; }, 0, 5, 9935},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSession();
    MakeFiles(kForms[2]);
    ReadDropFile(DropFileType::kUsersSys);
    PlayTheUsersSysSession();
    Session().goodbyeRequested = c.goodbye;
    c.arrange();
    auto before = Snapshot(dir.Path());

    RunTimeFault fault = FaultOf(WriteUsersSys);
    EXPECT_EQ(fault.errorNumber, c.errorNumber);
    EXPECT_EQ(fault.checkpoint, c.checkpoint);
    EXPECT_EQ(Snapshot(dir.Path()), before);
    chmod(usersSys().c_str(), 0644);
    chmod(pcboardSys().c_str(), 0644);
  }
}

}  // namespace
