// The datagen command through the built program: a valid file of whole
// records, the same bytes for a seed whatever the worker count, appending,
// a clean stop on SIGTERM and refusals of bad input.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "nnue/training_record.h"
#include "support/engine_process.h"
#include "support/syzygy_support.h"
#include "support/test_support.h"

namespace {

// The static makes one directory for the whole test process, so the tests share it and keep apart
// by file name. mkdtemp writes the final name into its argument, which is why path is an array and
// not a literal. If it fails, /tmp itself is used.
std::string scratchDirectory() {
  static const std::string dir = [] {
    char path[] = "/tmp/korvane-datagen-XXXXXX";
    return std::string(mkdtemp(path) ? path : "/tmp");
  }();
  return dir;
}

// A file that cannot be opened reads as an empty string. The SIGTERM test relies on this while it
// waits for the output file to appear.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Runs the first program with 300 nodes and a long time limit. Worker count, games and seed are
// explicit, so that two runs can differ in just one of them; more is added at the end of the
// arguments.
EngineRun datagen(const std::string& out, int threads, int games, int seed, const std::vector<std::string>& more = {}) {
  std::vector<std::string> args = {
      "datagen", "--threads", std::to_string(threads), "--games", std::to_string(games), "--nodes", "300", "--out",
      out,       "--seed",    std::to_string(seed)};
  args.insert(args.end(), more.begin(), more.end());
  return runEngine(enginePrograms()[0], "", args, 300000);
}

// The division drops an incomplete record at the end, so a caller that cares checks the size
// first, as expectValidGames does. The bytes are copied because a string's buffer need not be
// aligned for the record type.
std::vector<TrainingRecord> recordsOf(const std::string& bytes) {
  std::vector<TrainingRecord> records(bytes.size() / sizeof(TrainingRecord));
  std::memcpy(records.data(), bytes.data(), records.size() * sizeof(TrainingRecord));
  return records;
}

// Counts half-moves from the start of the game: fullmove 5 with a side value of 0 gives 2 * 4 + 0
// = 8, the least that expectValidGames accepts.
int plyOf(const TrainingRecord& r) { return 2 * (r.fullmove - 1) + recordSideToMove(r); }

// Every record unpacks to a legal-looking position; records of one game (the
// ply rising and the material never growing) share one result.
void expectValidGames(const std::string& bytes, bool chess960Expected) {
  // A failed ASSERT leaves only this helper, and the test that called it goes on.
  ASSERT_EQ(bytes.size() % 32, 0u);
  const std::vector<TrainingRecord> records = recordsOf(bytes);
  // Standard castling rooks stand on files 0 and 7. A right whose rook is on another file, such as
  // 5, can only come from a Chess960 start.
  bool sawCastlingRookOffCorner = false;
  for (size_t i = 0; i < records.size(); ++i) {
    const TrainingRecord& r = records[i];
    Board board;
    ASSERT_TRUE(unpackTrainingRecord(r, board)) << "record " << i;
    EXPECT_LE(r.result, 2);
    EXPECT_EQ(r.extra, 0);
    // A position with the side to move in check must not be recorded.
    EXPECT_FALSE(inCheck(board, board.sideToMove)) << "record " << i;
    EXPECT_GE(plyOf(r), 8) << "opening plies are not recorded";
    for (int right = 0; right < 4; ++right)
      if ((board.castlingRights >> right & 1) && board.castlingRookFile[right] != 0 &&
          board.castlingRookFile[right] != 7)
        sawCastlingRookOffCorner = true;
    if (i == 0) continue;
    const TrainingRecord& p = records[i - 1];
    // The records carry no game number, so neighbours are compared. Ply 8 with 32 pieces after ply
    // 90 with 12 starts a new game, whose result may differ; ply 91 with 11 pieces counts as the
    // same game.
    const bool sameGame = plyOf(r) > plyOf(p) && __builtin_popcountll(r.occupancy) <= __builtin_popcountll(p.occupancy);
    if (sameGame) {
      EXPECT_EQ(r.result, p.result) << "record " << i;
    }
  }
  if (chess960Expected) {
    EXPECT_TRUE(sawCastlingRookOffCorner);
  }
}

TEST(Datagen, WritesWholeGamesThatRepeatForASeedWhateverTheWorkerCount) {
  const std::string two = scratchDirectory() + "/two.bin", three = scratchDirectory() + "/three.bin";
  // datagen appends to a file that exists, so one left from an earlier run would put extra games
  // in front of the new ones.
  std::remove(two.c_str());
  std::remove(three.c_str());
  const EngineRun first = datagen(two, 2, 5, 11);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.err.find("games 5/5"), std::string::npos) << first.err;
  // Progress goes to standard error; standard output stays empty, without even the banner.
  EXPECT_EQ(first.out, "");
  const std::string bytes = readFile(two);
  ASSERT_GT(bytes.size(), 5u * 32);
  expectValidGames(bytes, false);

  // Equal bytes need equal order too: the games must be written in the same sequence whichever
  // worker finishes first.
  ASSERT_EQ(datagen(three, 3, 5, 11).status, 0);
  EXPECT_EQ(readFile(three), bytes) << "the same seed with another worker count";
  // Without this the games of seed 12 would be appended to those of seed 11, and the files would
  // differ even if the seed had no effect.
  std::remove(three.c_str());
  ASSERT_EQ(datagen(three, 2, 5, 12).status, 0);
  EXPECT_NE(readFile(three), bytes) << "another seed";
}

TEST(Datagen, ChessNineSixtyGamesStartFromChess960Positions) {
  const std::string out = scratchDirectory() + "/frc.bin";
  std::remove(out.c_str());
  const EngineRun run = datagen(out, 2, 6, 3, {"--frc"});
  ASSERT_EQ(run.status, 0) << run.err;
  expectValidGames(readFile(out), true);
}

TEST(Datagen, AppendsToAFileOfWholeRecordsAndRefusesOthers) {
  const std::string base = scratchDirectory() + "/base.bin", fresh = scratchDirectory() + "/fresh.bin";
  std::remove(base.c_str());
  std::remove(fresh.c_str());
  ASSERT_EQ(datagen(base, 2, 3, 21).status, 0);
  ASSERT_EQ(datagen(fresh, 1, 2, 22).status, 0);
  const std::string before = readFile(base), added = readFile(fresh);
  // The same seed and game count as fresh, now added to base: the new games may depend neither on
  // what the file already holds nor on the worker count.
  ASSERT_EQ(datagen(base, 2, 2, 22).status, 0);
  EXPECT_EQ(readFile(base), before + added);

  const std::string odd = scratchDirectory() + "/odd.bin";
  // One byte more than a whole record: 33 % 32 leaves 1.
  writeFile(odd, std::string(33, '\0'));
  const EngineRun refused = datagen(odd, 1, 1, 1);
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.err.find("32-byte records"), std::string::npos) << refused.err;
  // The refusal must come before anything is written to the file.
  EXPECT_EQ(readFile(odd).size(), 33u);
}

// Every position of four pieces is in the test tables: with them a game ends
// by adjudication before any such position is searched.
TEST(Datagen, TablebasesAdjudicateGamesThatReachThem) {
  SKIP_WITHOUT_SYZYGY();
  // The occupancy has one bit for each piece, kings included, so this counts the records with four
  // pieces or fewer.
  auto smallPositions = [](const std::string& bytes) {
    int count = 0;
    for (const TrainingRecord& r : recordsOf(bytes)) count += __builtin_popcountll(r.occupancy) <= 4;
    return count;
  };
  const std::string without = scratchDirectory() + "/without.bin", with = scratchDirectory() + "/with.bin";
  std::remove(without.c_str());
  std::remove(with.c_str());
  ASSERT_EQ(datagen(without, 4, 16, 3).status, 0);
  ASSERT_GT(smallPositions(readFile(without)), 0) << "the games must reach the tables for the test to tell";
  // Seed, games and workers are those of the run before, so the tables are the only difference.
  const EngineRun run = datagen(with, 4, 16, 3, {"--syzygy", syzygyDir()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string bytes = readFile(with);
  expectValidGames(bytes, false);
  EXPECT_EQ(smallPositions(bytes), 0);
}

TEST(Datagen, PlaysWithTheEvaluationAsked) {
  const std::string readme = KORVANE_README;
  // Cuts the name off the README path and goes down to the network file from that directory.
  const std::string network = readme.substr(0, readme.rfind('/')) + "/nets/round1-768x256x8.kvnn";
  const std::string dir = scratchDirectory();
  const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
      {dir + "/classical.bin", {"--eval", "classical"}},
      {dir + "/embedded.bin", {"--eval", "network"}},
      {dir + "/file.bin", {"--eval-file", network}},
  };
  std::vector<std::string> files;
  for (const auto& [out, more] : runs) {
    std::remove(out.c_str());
    const EngineRun run = datagen(out, 2, 4, 5, more);
    ASSERT_EQ(run.status, 0) << run.err;
    files.push_back(readFile(out));
    expectValidGames(files.back(), false);
  }
  // Each evaluation plays its own games from the same seed.
  EXPECT_NE(files[0], files[1]);
  // The network named by path must differ in play from the embedded one, or this could not show
  // that the file was used.
  EXPECT_NE(files[1], files[2]);
  EXPECT_NE(files[0], files[2]);
}

TEST(Datagen, BadArgumentsAreReportedWithAFailingStatus) {
  // Most cases share this output path and fail for another reason. The check after the loop then
  // shows that none of them left a file behind.
  const std::string out = scratchDirectory() + "/never.bin";
  const std::vector<std::vector<std::string>> cases = {
      {"datagen", "--games", "2"},                                                // no --out
      {"datagen", "--out", out},                                                  // no --games
      {"datagen", "--out", out, "--games", "x"},                                  // not a number
      {"datagen", "--out", out, "--games", "2", "--threads", "0"},                // no worker
      {"datagen", "--out", out, "--games", "2", "--nodes", "-5"},                 // negative
      {"datagen", "--out", out, "--games", "2", "--colour"},                      // unknown option
      {"datagen", "--out", out, "--games", "2", "--seed"},                        // missing value
      {"datagen", "--out", "/nonexistent-dir/x.bin", "--games", "1"},             // cannot open
      {"datagen", "--out", out, "--games", "1", "--syzygy", "/nonexistent-dir"},  // no tables
      {"datagen", "--out", out, "--games", "1", "--eval", "both"},                // no such evaluation
      {"datagen", "--out", out, "--games", "1", "--eval-file", "/nonexistent"},   // no network
  };
  for (const std::vector<std::string>& args : cases) {
    const EngineRun run = runEngine(enginePrograms()[0], "", args);
    EXPECT_NE(run.status, 0) << args.back();
    EXPECT_EQ(run.err.rfind("datagen: ", 0), 0u) << run.err;
  }
  EXPECT_NE(access(out.c_str(), F_OK), 0);
}

TEST(Datagen, StopsCleanlyOnSigtermWithWholeGamesWritten) {
  const std::string out = scratchDirectory() + "/stopped.bin";
  std::remove(out.c_str());
  // Far more games than can be played before the signal. The wait below ends at 50 records, 1600
  // bytes, or after 600 pauses of a tenth of a second, about a minute.
  EngineProcess engine = startEngine(enginePrograms()[0], {"datagen", "--threads", "2", "--games", "100000", "--nodes",
                                                           "300", "--out", out, "--seed", "4"});
  // Wait for some games to reach the file.
  for (int i = 0; i < 600 && readFile(out).size() < 32 * 50; ++i) usleep(100000);
  kill(engine.pid, SIGTERM);
  // Status zero means that the program caught the signal and ended by itself.
  EXPECT_EQ(waitExit(engine, 60000), 0);
  const std::string bytes = readFile(out);
  EXPECT_GT(bytes.size(), 0u);
  expectValidGames(bytes, false);
  // The games written are the first ones of the seed, in order.
  const std::string again = scratchDirectory() + "/again.bin";
  std::remove(again.c_str());
  ASSERT_EQ(datagen(again, 2, 3, 4).status, 0);
  const std::string prefix = readFile(again);
  // The stop may come before three games are written or long after, so either file can be the
  // shorter, and only the shared length is compared.
  const size_t common = std::min(prefix.size(), bytes.size());
  EXPECT_EQ(bytes.substr(0, common), prefix.substr(0, common));
}

}  // namespace
