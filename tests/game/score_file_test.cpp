#include "game/score_file.h"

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
#include "game/score_test_support.h"
#include "platform/dos_files.h"
#include "platform/run_time_fault.h"

namespace {

using score_test::CrLfLines;
using score_test::DirectoryNames;
using score_test::ScoreFileTest;

const std::filesystem::path kFixtures = std::filesystem::path(TAVOLI_FIXTURES) / "game/fixtures";

// A table from its first places; the rest hold the placeholder entry.
ScoreTable MakeTable(const std::vector<ScoreEntry>& places) {
  ScoreTable table;
  for (ScoreEntry& entry : table) entry = {0, "NO NAME"};
  for (size_t place = 0; place < places.size(); ++place) table[place] = places[place];
  return table;
}

std::string Describe(const ScoreTable& table) {
  std::string text;
  for (size_t place = 0; place < table.size(); ++place) {
    text += std::to_string(place + 1) + ". " + std::to_string(table[place].score) + " " +
            table[place].name + "\n";
  }
  return text;
}

// The table of the fixture bulletins: a comma inside a name, places of 0, a negative score.
ScoreTable FixtureTable() {
  return MakeTable({{30, "Jean-Luc Picard IV"},
                    {25, "Anna Smith"},
                    {22, "Bob O'Brien"},
                    {20, "R2D2"},
                    {12, "Smith, John"},
                    {7, "Mcdonald"},
                    {0, "NO NAME"},
                    {0, "NO NAME"},
                    {0, "NO NAME"},
                    {-3, "Below Zero"}});
}

TEST(AnsiBulletinName, PutsAGBeforeTheExtension) {
  struct Case {
    std::string plain;
    std::string ansi;
  };
  const std::vector<Case> cases = {
      {"TAVOLI.BLT", "TAVOLIG.BLT"},
      {"SCOREBRD.BLT", "SCOREBRG.BLT"},  // eight-character base: the eighth gives way
      {"BLT5", "BLT5G"},
      {"SCOREBOARD", "SCOREBOG"},  // no dot, eight or more characters: first seven + G
      {"SCOREBRD", "SCOREBRG"},
      {"TAVOLI", "TAVOLIG"},
      {"C:\\BBS\\BLT\\TAVOLI.BLT", "C:\\BBS\\BLT\\TAVOLIG.BLT"},
      {"BLT.DIR\\TOP10", "BLT.DIR\\TOP10G"},  // a dot in a directory does not count
      {"bulletins/top.ten.blt", "bulletins/topG.ten.blt"},
      {"SCOREBOARD.BLT", "SCOREBOARDG.BLT"},  // dot at 11: the whole base is kept
      {".BLT", "G.BLT"},
      {"A.B", "AG.B"},
      {"TAVOLI.", "TAVOLIG."},
      {"BLT\\", "BLT\\G"},
      {"", "G"},
  };
  for (const Case& c : cases) EXPECT_EQ(AnsiBulletinName(c.plain), c.ansi) << c.plain;
}

TEST(ParseScoreLine, ReadsTheNumberBeforeTheFirstCommaAndTheNameAfterIt) {
  struct Case {
    std::string line;
    int32_t score;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"0,NO NAME", 0, "NO NAME"},
      {" 25 ,Anna Smith", 25, "Anna Smith"},
      {"-3 ,Below Zero", -3, "Below Zero"},
      {" 1 2 ,Blanks Inside", 12, "Blanks Inside"},
      {"12abc,Trailing Letters", 12, "Trailing Letters"},
      {"abc,No Number", 0, "No Number"},
      {",Empty Number", 0, "Empty Number"},
      {"+7,Plus Sign", 7, "Plus Sign"},
      {"--7,Two Signs", 0, "Two Signs"},
      {"2.5,Half Down To Even", 2, "Half Down To Even"},
      {"3.5,Half Up To Even", 4, "Half Up To Even"},
      {"-2.5,Negative Half", -2, "Negative Half"},
      {"2.50001,Above Half", 3, "Above Half"},
      {"2.49,Below Half", 2, "Below Half"},
      {".7,Fraction Only", 1, "Fraction Only"},
      {"99999999999,Too Big", INT32_MAX, "Too Big"},
      {"-99999999999,Too Small", INT32_MIN, "Too Small"},
      {" 5 ,Smith, John, Jr. ", 5, "Smith, John, Jr. "},
      {"42 NO COMMA", 0, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    ScoreEntry entry = ParseScoreLine(c.line);
    EXPECT_EQ(entry.score, c.score) << c.line;
    EXPECT_EQ(entry.name, c.name) << c.line;
  }
}

TEST(PlaceScore, KeepsOnePlacePerCallerAndOnlyABetterScoreTakesAPlace) {
  struct Case {
    std::string what;
    std::vector<ScoreEntry> before;
    std::string userName;
    int32_t score;
    std::vector<ScoreEntry> after;
  };
  const std::vector<ScoreEntry> fullTable = {{90, "P1"}, {80, "P2"}, {70, "P3"}, {60, "P4"},
                                             {50, "P5"}, {40, "P6"}, {30, "P7"}, {20, "P8"},
                                             {10, "P9"}, {5, "P10"}};
  const std::vector<Case> cases = {
      {"caller already placed higher: unchanged",
       {{30, "First"}, {22, "Second"}, {20, "John Smith"}},
       "JOHN SMITH",
       15,
       {{30, "First"}, {22, "Second"}, {20, "John Smith"}}},
      {"caller's own score equalled: unchanged",
       {{30, "First"}, {22, "Second"}, {20, "John Smith"}},
       "JOHN SMITH",
       20,
       {{30, "First"}, {22, "Second"}, {20, "John Smith"}}},
      {"caller improves past others: old entry leaves, places below stay",
       {{30, "First"}, {22, "Second"}, {20, "John Smith"}, {10, "Fourth"}},
       "JOHN SMITH",
       25,
       {{30, "First"}, {25, "John Smith"}, {22, "Second"}, {10, "Fourth"}}},
      {"caller improves without passing anyone: same place, new score",
       {{30, "First"}, {22, "john smith"}, {10, "Third"}},
       "JOHN SMITH",
       25,
       {{30, "First"}, {25, "John Smith"}, {10, "Third"}}},
      {"name matched without regard to case, stored form kept when nothing changes",
       {{30, "jOhN sMiTh"}},
       "JOHN SMITH",
       12,
       {{30, "jOhN sMiTh"}}},
      {"new caller equal to place 10: not entered", fullTable, "NEWCOMER", 5, fullTable},
      {"new caller just above place 10: place 10 leaves",
       fullTable,
       "NEWCOMER",
       6,
       {{90, "P1"},
        {80, "P2"},
        {70, "P3"},
        {60, "P4"},
        {50, "P5"},
        {40, "P6"},
        {30, "P7"},
        {20, "P8"},
        {10, "P9"},
        {6, "Newcomer"}}},
      {"new best: everything moves down one",
       fullTable,
       "jean-luc picard iv",
       100,
       {{100, "Jean-Luc Picard IV"},
        {90, "P1"},
        {80, "P2"},
        {70, "P3"},
        {60, "P4"},
        {50, "P5"},
        {40, "P6"},
        {30, "P7"},
        {20, "P8"},
        {10, "P9"}}},
      {"equal scores: the older entry stays above",
       {{30, "First"}, {20, "Second"}, {20, "Third"}},
       "LATE",
       20,
       {{30, "First"}, {20, "Second"}, {20, "Third"}, {20, "Late"}}},
      {"a score of 0 never enters an all-zero table", {}, "ZERO", 0, {}},
      {"a negative score does not enter", {}, "MINUS", -1, {}},
      {"the placeholder is an ordinary entry: one point beats it", {}, "ONE", 1, {{1, "One"}}},
  };
  for (const Case& c : cases) {
    ScoreTable table = MakeTable(c.before);
    PlaceScore(table, c.score, c.userName);
    EXPECT_EQ(Describe(table), Describe(MakeTable(c.after))) << c.what;
  }
}

TEST_F(ScoreFileTest, WritesAllThreeFilesByteForByte) {
  WriteBulletins("TAVOLI.BUL", "TAVOLI.BLT", FixtureTable());
  for (const char* name : {"TAVOLI.BUL", "TAVOLI.BLT", "TAVOLIG.BLT"}) {
    EXPECT_EQ(ReadBytes(name), ReadBytes(kFixtures / name)) << name;
  }
  EXPECT_EQ(DirectoryNames("."),
            (std::vector<std::string>{"TAVOLI.BLT", "TAVOLI.BUL", "TAVOLIG.BLT"}));
}

TEST_F(ScoreFileTest, ReadsBackTheTableItWrote) {
  std::filesystem::copy_file(kFixtures / "TAVOLI.BUL", "TAVOLI.BUL");
  ScoreTable table;
  EXPECT_EQ(ReadScores(table), "TAVOLI.BUL");
  EXPECT_EQ(Describe(table), Describe(FixtureTable()));
  EXPECT_EQ(Session().bulletinPath, "TAVOLI.BLT");
}

TEST_F(ScoreFileTest, FirstQuitEverCreatesTheScoreFileAndBothBulletins) {
  Session().userName = "JOHN SMITH";
  AddScore(12);

  std::vector<std::string> expected = {"TAVOLI.BLT", " 12 ,John Smith"};
  for (int place = 2; place <= 10; ++place) expected.push_back(" 0 ,NO NAME");
  EXPECT_EQ(ReadBytes("TAVOLI.BUL"), CrLfLines(expected));
  EXPECT_EQ(platform::SplitLines(ReadBytes("TAVOLI.BLT")).size(), 14u);
  EXPECT_EQ(platform::SplitLines(ReadBytes("TAVOLIG.BLT")).size(), 14u);
  EXPECT_EQ(DirectoryNames("."),
            (std::vector<std::string>{"TAVOLI.BLT", "TAVOLI.BUL", "TAVOLI.LCK", "TAVOLIG.BLT"}));
}

TEST_F(ScoreFileTest, MakesAMissingOrShortScoreFileAfresh) {
  std::vector<std::string> fresh = {"TAVOLI.BLT"};
  for (int place = 1; place <= 10; ++place) fresh.push_back("0,NO NAME");
  for (const char* before : {"", "123456789", "-"}) {
    if (*before) WriteBytes("TAVOLI.BUL", before);
    ScoreTable table;
    ReadScores(table);
    EXPECT_EQ(ReadBytes("TAVOLI.BUL"), CrLfLines(fresh)) << "before: \"" << before << "\"";
    EXPECT_EQ(Describe(table), Describe(MakeTable({})));
    std::filesystem::remove("TAVOLI.BUL");
  }
}

TEST_F(ScoreFileTest, CreatedScoreFileNamesTheBulletinAfterTheUntrimmedShortName) {
  Session().programShortName = "TAVOLI ";
  ScoreTable table;
  EXPECT_EQ(ReadScores(table), "TAVOLI.BUL");
  EXPECT_EQ(Session().bulletinPath, "TAVOLI .BLT");
}

TEST_F(ScoreFileTest, LinesWithoutACommaAndExtraLinesAreNoError) {
  WriteBytes("TAVOLI.BUL", CrLfLines({"TAVOLI.BLT", "30,First", "no comma here", "20,Third",
                                      "0,NO NAME", "0,NO NAME", "0,NO NAME", "0,NO NAME",
                                      "0,NO NAME", "0,NO NAME", "0,NO NAME", "99,Line Twelve"}));
  ScoreTable table;
  ReadScores(table);
  ScoreTable expected = MakeTable({{30, "First"}, {0, ""}, {20, "Third"}});
  EXPECT_EQ(Describe(table), Describe(expected));
}

// However long a line, the table holds at most its first kMaxScoreLineBytes bytes, and the
// session log notes the cut.
TEST_F(ScoreFileTest, ALongLineIsReadCutAndNoted) {
  const std::string name(3 * kMaxScoreLineBytes, 'n');
  WriteBytes("TAVOLI.BUL", CrLfLines({"TAVOLI.BLT", "30," + name, "0,NO NAME", "0,NO NAME",
                                      "0,NO NAME", "0,NO NAME", "0,NO NAME", "0,NO NAME",
                                      "0,NO NAME", "0,NO NAME", "0,NO NAME"}));
  ScoreTable table;
  ReadScores(table);
  EXPECT_EQ(table[0].score, 30);
  EXPECT_EQ(table[0].name, name.substr(0, kMaxScoreLineBytes - 3));
  const std::string log = ReadBytes("TAVOLI.LOG");
  EXPECT_NE(log.find(" warning: the score file TAVOLI.BUL has a line longer than 1024 bytes: it "
                     "is read cut at 1024\n"),
            std::string::npos)
      << log;
}

TEST_F(ScoreFileTest, AcceptsLineFeedsAloneAndFindsNamesWithoutRegardToCase) {
  std::filesystem::create_directory("bulletins");
  WriteBytes("bulletins/top.blt", "last quit's bulletin\r\n");
  std::string lines = "BULLETINS\\TOP.BLT\n30,First\n";
  for (int place = 2; place <= 10; ++place) lines += "0,NO NAME\n";
  WriteBytes("tavoli.bul", lines);
  Session().userName = "second";
  AddScore(10);

  EXPECT_EQ(DirectoryNames("."),
            (std::vector<std::string>{"TAVOLI.LCK", "bulletins", "tavoli.bul"}));
  EXPECT_EQ(DirectoryNames("bulletins"), (std::vector<std::string>{"TOPG.BLT", "top.blt"}));
  std::vector<std::string> scoreLines = platform::SplitLines(ReadBytes("tavoli.bul"));
  EXPECT_EQ(scoreLines.at(0), "BULLETINS\\TOP.BLT");
  EXPECT_EQ(scoreLines.at(2), " 10 ,Second");
  EXPECT_NE(ReadBytes("bulletins/top.blt").find(" 2. Second"), std::string::npos);
  EXPECT_NE(ReadBytes("bulletins/TOPG.BLT").find(" 2. Second"), std::string::npos);
}

TEST_F(ScoreFileTest, RewritesEveryFileOnEveryQuitEvenWithoutANewPlace) {
  std::filesystem::copy_file(kFixtures / "TAVOLI.BUL", "TAVOLI.BUL");
  Session().userName = "ANNA SMITH";
  AddScore(3);
  AddScore(3);  // the clock has moved on a minute
  EXPECT_EQ(ReadBytes("TAVOLI.BUL"), ReadBytes(kFixtures / "TAVOLI.BUL"));
  EXPECT_NE(ReadBytes("TAVOLI.BLT").find("Last updated on 05-14-1995 at 21:08"), std::string::npos);
  EXPECT_NE(ReadBytes("TAVOLIG.BLT").find("Last updated on 05-14-1995 at 21:08"),
            std::string::npos);
}

TEST_F(ScoreFileTest, PutsTheScoreOfALongNameOnALineOfItsOwn) {
  const std::string fits(42, 'a');     // place text ends in column 56
  const std::string reaches(43, 'b');  // place text ends in column 57
  ScoreTable table =
      MakeTable({{9, fits}, {8, reaches}, {7, std::string(45, 'c')}, {6, std::string(47, 'd')}});
  table[9] = {1, std::string(43, 'e')};
  WriteBulletins("TAVOLI.BUL", "TAVOLI.BLT", table);

  std::vector<std::string> plain = platform::SplitLines(ReadBytes("TAVOLI.BLT"));
  const std::string scoreColumn(56, ' ');
  ASSERT_EQ(plain.size(), 18u);
  EXPECT_EQ(plain[3], std::string(10, ' ') + " 1. " + fits + "         9");
  EXPECT_EQ(plain[4], std::string(10, ' ') + " 2. " + reaches);
  EXPECT_EQ(plain[5], scoreColumn + "         8");
  EXPECT_EQ(plain[15], std::string(9, ' ') + " 10. " + std::string(43, 'e'));
  EXPECT_EQ(plain[16], scoreColumn + "         1");
  EXPECT_EQ(plain[17], std::string(79, '='));

  std::vector<std::string> ansi = platform::SplitLines(ReadBytes("TAVOLIG.BLT"));
  ASSERT_EQ(ansi.size(), 14u);
  const std::string cyan = "\x1b[1;36;40m";
  EXPECT_EQ(ansi[5], cyan + "\x1b[11C 3. " + std::string(45, 'c') + cyan + "\x1b[0C         7");
  EXPECT_EQ(ansi[6], cyan + "\x1b[11C 4. " + std::string(47, 'd') + cyan + "\x1b[-2C         6");
  EXPECT_EQ(ansi[12], cyan + "\x1b[10C 10. " + std::string(43, 'e') + cyan + "\x1b[2C         1");
}

TEST_F(ScoreFileTest, NeverLetsTheAnsiTwinReplaceThePlainBulletin) {
  WriteBulletins("TAVOLI.BUL", "scorebrg.blt", FixtureTable());
  EXPECT_EQ(ReadBytes("scorebrg.blt"), ReadBytes(kFixtures / "TAVOLI.BLT"));
  EXPECT_EQ(DirectoryNames("."), (std::vector<std::string>{"TAVOLI.BUL", "scorebrg.blt"}));
}

TEST_F(ScoreFileTest, FaultsLeaveTheScoreFileAsItWas) {
  struct Case {
    std::string what;
    std::string scoreFile;
    int16_t errorNumber;
    int16_t checkpoint;
  };
  std::string placeLines;
  for (int place = 1; place <= 10; ++place) placeLines += " 0 ,NO NAME\r\n";
  const std::vector<Case> cases = {
      {"fewer than 11 lines", "TAVOLI.BLT\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n", kInputPastEnd, 0},
      {"exactly 10 bytes, one line", "TAVOLI.BLT", kInputPastEnd, 0},
      {"bulletin in a missing directory", "NOWHERE\\TAVOLI.BLT\r\n" + placeLines, kPathNotFound,
       9910},
      {"empty bulletin path", "\r\n" + placeLines, kBadFileName, 9910},
  };
  for (const Case& c : cases) {
    WriteBytes("TAVOLI.BUL", c.scoreFile);
    Session().userName = "JOHN SMITH";
    try {
      AddScore(50);
      ADD_FAILURE() << c.what << ": no fault";
    } catch (const RunTimeFault& fault) {
      EXPECT_EQ(fault.errorNumber, c.errorNumber) << c.what;
      EXPECT_EQ(fault.checkpoint, c.checkpoint) << c.what;
    }
    EXPECT_EQ(ReadBytes("TAVOLI.BUL"), c.scoreFile) << c.what;
    EXPECT_EQ(DirectoryNames("."), (std::vector<std::string>{"TAVOLI.BUL", "TAVOLI.LCK"}))
        << c.what;
  }
}

// Two nodes quitting at the same moment: two child processes enter scores into the same score
// file round after round while a third reads the files without any lock. Each round starts
// from no score file at all and enters exactly ten scores, five from each node, so that every
// one of them must be in the table at the end of the round: a lost update shows as a missing
// name, and a half-written file as a wrong line count.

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

TEST_F(ScoreFileTest, TwoNodesQuittingAtOnceLoseNoScore) {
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
