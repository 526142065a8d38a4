// The self-play generator's pure parts: which positions it keeps, the
// Chess960 start positions it draws from and the draws by material.
#include <gtest/gtest.h>

#include <set>

#include "datagen/quiet_filter.h"
#include "datagen/self_play.h"
#include "support/test_support.h"

namespace {

// One row: the position in standard FEN, the move chosen there as UCI text, the score that goes
// with it and the verdict expected from isQuietPosition.
struct QuietCase {
  const char* fen;
  const char* move;
  int score;
  bool kept;
};

// Rejected rows mostly break one condition at a time. The a1a7 rows share one position and move,
// kept at 6000, so only the score can turn the others down, and mate and tablebase scores are
// refused with either sign.
const QuietCase quietCases[] = {
    {START_FEN, "e2e4", 20, true},
    {START_FEN, "g1f3", -3000, true},  // lopsided but no mate
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 0, true},
    {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "e4d5", 50, false},  // capture
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6", 0, false},  // en passant
    {"8/4P3/8/8/8/2k5/8/4K3 w - - 0 1", "e7e8q", 900, false},                             // promotion
    {"8/4P3/8/8/8/2k5/8/4K3 w - - 0 1", "e7e8n", 100, false},                             // underpromotion
    {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", "d8h4", MATE_SCORE - 1, false},
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a7", -(MATE_SCORE - 20), false},  // mated in the end
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a7", TB_WIN_SCORE - 30, false},   // tablebase win
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a7", 30 - TB_WIN_SCORE, false},
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a7", 6000, true},
    {"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", "e1d1", 0, false},  // in check
};

TEST(DatagenQuietFilter, KeepsQuietPositionsWithOrdinaryScores) {
  for (const QuietCase& c : quietCases) {
    const Board board = parseFen(c.fen);
    const ParsedMove parsed = parseMove(board, c.move);
    // An illegal move stops the test here, so a mistyped row cannot pass as one the filter
    // rejected.
    ASSERT_TRUE(isLegalMove(board, parsed.move)) << c.fen << " " << c.move;
    EXPECT_EQ(isQuietPosition(board, parsed.move, c.score), c.kept) << c.fen << " " << c.move << " " << c.score;
  }
}

TEST(DatagenChess960, StartPositionsAreTheNineHundredSixtyDistinctOnes) {
  // In the standard numbering, 518 % 4 = 2 puts a bishop on f1, 129 % 4 = 1 the other on c1, 32 %
  // 6 = 2 the queen on d1, and the remaining 5 the knights on b1 and g1.
  EXPECT_EQ(chess960StartFen(518), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1");
  EXPECT_EQ(chess960StartFen(0), "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1");
  EXPECT_EQ(chess960StartFen(959), "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1");
  std::set<std::string> seen;
  for (int n = 0; n < 960; ++n) {
    const std::string fen = chess960StartFen(n);
    // Chess960 mode is needed because standard mode refuses rook-file castling letters.
    EXPECT_EQ(fenError(fen, true), "") << n << " " << fen;
    seen.insert(fen);
  }
  // The set drops repeats, so 960 entries from 960 numbers means no two share a position.
  EXPECT_EQ(seen.size(), 960u);
}

// Two knights against a bare king count as sufficient: mate cannot be forced, but mating positions
// exist.
TEST(DatagenInsufficientMaterial, OnlyPositionsNoSideCanWin) {
  const std::pair<const char*, bool> cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", true},
      {"4kb2/8/8/8/8/8/8/4K3 b - - 0 1", true},
      {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", true},    // bishops on squares of one colour
      {"4k1b1/8/8/8/8/8/8/2B1K3 w - - 0 1", false},  // opposite colours
      {"4k3/8/8/8/8/8/8/2NNK3 w - - 0 1", false},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},
      {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", false},
  };
  for (const auto& [fen, insufficient] : cases) EXPECT_EQ(insufficientMaterial(parseFen(fen)), insufficient) << fen;
}

}  // namespace
