// Two nodes quitting at the same moment: two child processes enter scores into the same score
// file round after round while a third reads the files without any lock. Each round starts
// from no score file at all and enters exactly ten scores, five from each node, so that every
// one of them must be in the table at the end of the round: a lost update shows as a missing
// name, and a half-written file as a wrong line count.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dropfile/session_record.h"
#include "game/score_file.h"
#include "game/score_test_support.h"
#include "platform/dos_files.h"
#include "platform/run_time_fault.h"

namespace {

constexpr int kRounds = 60;
constexpr int kScoresPerNodeAndRound = 5;  // 300 quits per node in all

struct ReaderCounts {
  std::atomic<bool> stop;
  std::atomic<long> filesRead;
  std::atomic<long> halfFiles;
};

// The score of the entry-th quit (0-4) of node (0 or 1) in round: all ten of a round distinct.
int32_t RoundScore(int round, int node, int entry) { return round * 100 + 2 * entry + node + 1; }

std::string RoundName(int round, int node, int entry) {
  return std::string(node == 0 ? "Alpha " : "Bravo ") + std::to_string(round) + "-" +
         std::to_string(entry);
}

bool ReadByte(int descriptor) {
  char byte;
  ssize_t got;
  do got = read(descriptor, &byte, 1);
  while (got < 0 && errno == EINTR);
  return got == 1;
}

void WriteByte(int descriptor) {
  char byte = 1;
  while (write(descriptor, &byte, 1) < 0 && errno == EINTR) {
  }
}

// A node: waits for the start of a round, quits five times, reports the round done.
[[noreturn]] void RunNode(int node, int go, int done) {
  try {
    for (int round = 0; ReadByte(go); ++round) {
      for (int entry = 0; entry < kScoresPerNodeAndRound; ++entry) {
        Session().userName = RoundName(round, node, entry);
        AddScore(RoundScore(round, node, entry));
      }
      WriteByte(done);
    }
    _exit(0);
  } catch (const RunTimeFault& fault) {
    std::fprintf(stderr, "node %d: fault %d at %d\n", node, fault.errorNumber, fault.checkpoint);
    _exit(2);
  }
}

// A reader that takes no lock: every file it finds must be whole.
[[noreturn]] void RunReader(ReaderCounts& counts) {
  const std::vector<std::pair<std::string, size_t>> files = {
      {"TAVOLI.BUL", 11}, {"TAVOLI.BLT", 14}, {"TAVOLIG.BLT", 14}};
  while (!counts.stop.load()) {
    for (const auto& [name, lineCount] : files) {
      std::optional<std::string> text = platform::ReadWholeFile(name);
      if (!text) continue;  // the score file is gone between rounds
      ++counts.filesRead;
      if (platform::SplitLines(*text).size() != lineCount) ++counts.halfFiles;
    }
  }
  _exit(0);
}

pid_t Spawn(auto&& body) {
  pid_t child = fork();
  if (child == 0) body();
  return child;
}

int ExitStatus(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The names of the round's table as they must stand: the ten scores of the round, best first.
std::vector<std::string> ExpectedRoundTable(int round) {
  std::vector<std::string> names(10);
  for (int node = 0; node < 2; ++node) {
    for (int entry = 0; entry < kScoresPerNodeAndRound; ++entry) {
      names[10 - (RoundScore(round, node, entry) - round * 100)] = RoundName(round, node, entry);
    }
  }
  return names;
}

using ScoreFileConcurrencyTest = score_test::ScoreFileTest;

TEST_F(ScoreFileConcurrencyTest, TwoNodesQuittingAtOnceLoseNoScore) {
  auto* counts = static_cast<ReaderCounts*>(mmap(
      nullptr, sizeof(ReaderCounts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(counts, MAP_FAILED);
  new (counts) ReaderCounts{};

  int go[2][2];
  int done[2];
  ASSERT_EQ(pipe(go[0]), 0);
  ASSERT_EQ(pipe(go[1]), 0);
  ASSERT_EQ(pipe(done), 0);
  // Each child keeps only its own ends, so that closing the go pipes ends the nodes.
  auto closeAllBut = [&](int keep) {
    for (int descriptor : {go[0][0], go[0][1], go[1][0], go[1][1], done[0], done[1]}) {
      if (descriptor != keep && descriptor != done[1]) close(descriptor);
    }
  };
  pid_t nodes[2];
  for (int node = 0; node < 2; ++node) {
    nodes[node] = Spawn([&] {
      closeAllBut(go[node][0]);
      RunNode(node, go[node][0], done[1]);
    });
  }
  pid_t reader = Spawn([&] {
    closeAllBut(-1);
    RunReader(*counts);
  });
  close(go[0][0]);
  close(go[1][0]);
  close(done[1]);

  int roundsWithLostScores = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::filesystem::remove("TAVOLI.BUL");
    WriteByte(go[0][1]);
    WriteByte(go[1][1]);
    if (!ReadByte(done[0]) || !ReadByte(done[0])) {
      ADD_FAILURE() << "a node stopped in round " << round;
      break;
    }
    ScoreTable table;
    ReadScores(table);
    std::vector<std::string> names;
    for (const ScoreEntry& entry : table) names.push_back(entry.name);
    if (names != ExpectedRoundTable(round)) ++roundsWithLostScores;
  }

  close(go[0][1]);
  close(go[1][1]);
  EXPECT_EQ(ExitStatus(nodes[0]), 0);
  EXPECT_EQ(ExitStatus(nodes[1]), 0);
  counts->stop = true;
  EXPECT_EQ(ExitStatus(reader), 0);
  close(done[0]);

  EXPECT_EQ(roundsWithLostScores, 0) << "of " << kRounds << " rounds";
  EXPECT_EQ(counts->halfFiles.load(), 0) << "of " << counts->filesRead.load() << " files read";
  EXPECT_GT(counts->filesRead.load(), 0);
  EXPECT_EQ(score_test::DirectoryNames("."),
            (std::vector<std::string>{"TAVOLI.BLT", "TAVOLI.BUL", "TAVOLI.LCK", "TAVOLIG.BLT"}));
  munmap(counts, sizeof(ReaderCounts));
}

}  // namespace
