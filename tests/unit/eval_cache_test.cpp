// The thread caches of the evaluation change no result: every cached
// evaluation equals the reference evaluation of the same position.
#include <gtest/gtest.h>

#include <memory>

#include "eval/eval_cache.h"
#include "movegen/movegen.h"
#include "support/test_support.h"
#include "unit/eval_helpers.h"

namespace {

// The data positions and every position one legal move away: the children
// share pawns with their parent while the pieces or the king move, and share
// material while the pawns or pieces move, which is where a cached term that
// reads more than its key would show.
std::vector<Board> positionsAndChildren() {
  std::vector<Board> boards;
  std::vector<std::string> fens = readPerftFens("perft.epd");
  for (const std::string& line : readDataLines("eval_positions.fen")) fens.push_back(line);
  for (const std::string& fen : fens) {
    const Board board = parseFen(fen);
    boards.push_back(board);
    for (const Move m : legalMoves(board, board.sideToMove)) {
      Board child = board;
      makeMove(child, m, board.sideToMove);
      boards.push_back(child);
    }
  }
  return boards;
}

TEST(EvalCache, CachedEvaluationEqualsTheReference) {
  const std::vector<Board> boards = positionsAndChildren();
  // Many more positions than slots, so entries are replaced as well as found.
  ASSERT_GT(boards.size(), size_t(4) << PAWN_CACHE_BITS);
  auto caches = std::make_unique<EvalCaches>();
  clearEvalCaches(*caches);
  EvalWorkspace ws;
  // The second pass finds most evaluations in the cache; the first finds
  // pawn and material entries left by other positions.
  for (int pass = 0; pass < 2; ++pass)
    for (const Board& board : boards) {
      const int reference = evaluate(ws, board);
      ASSERT_EQ(evaluateCached(*caches, ws, board), reference) << "pass " << pass << ": " << boardToFen(board);
    }
  // The pawn and material entries alone, without the whole-evaluation cache.
  for (const Board& board : boards) {
    const int reference = evaluate(ws, board);
    ASSERT_EQ(evaluateWithCaches(ws, board, caches->pawns, caches->material), reference) << boardToFen(board);
  }
}

TEST(EvalCache, ScaleChangeIsNotAnsweredFromTheCache) {
  auto caches = std::make_unique<EvalCaches>();
  clearEvalCaches(*caches);
  EvalWorkspace ws;
  const Board board = parseFen("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - - 0 9");
  const int unscaled = evaluateCached(*caches, ws, board);
  ASSERT_EQ(unscaled, evaluate(ws, board));
  {
    const ScaleSettings scaled(150, 40);
    const int reference = evaluate(ws, board);
    ASSERT_NE(reference, unscaled);
    EXPECT_EQ(evaluateCached(*caches, ws, board), reference);
  }
  EXPECT_EQ(evaluateCached(*caches, ws, board), unscaled);
}

}  // namespace
