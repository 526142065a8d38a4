// The FEN and move-text readers fed arbitrary text. A FEN that fenError
// accepts must be safe for everything that works on a position, and every
// legal move must read back from its own text.
#include <algorithm>
#include <sstream>
#include <string>

#include "board/fen.h"
#include "eval/evaluate.h"
#include "fuzz/fuzz_targets.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"

namespace {

EvalWorkspace workspace;

void checkLegalMoves(const Board& board) {
  const int us = board.sideToMove;
  const MoveList legal = legalMoves(board, us);
  evaluate(workspace, board);
  for (const Move m : legal) {
    const std::string text = moveToText(m);
    fuzzCheck(isMoveText(text), "a legal move prints as move text");
    fuzzCheck(parseMove(board, text).move == m, "a legal move reads back from its text");
    Board child = board;
    makeMove(child, m, us);
    evaluate(workspace, child);
  }
  uint64_t captures = 0;
  perft(board, us, 2, captures);
}

}  // namespace

void runFenInput(UciState&, const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t lineEnd = input.find('\n');
  const std::string fen = input.substr(0, lineEnd);
  if (!fenError(fen).empty()) return;

  Board board = parseFen(fen);
  checkLegalMoves(board);
  if (lineEnd == std::string::npos) return;

  std::istringstream words(input.substr(lineEnd + 1));
  std::string word;
  while (words >> word) {
    if (!isMoveText(word)) continue;
    const Move move = parseMove(board, word).move;
    fuzzCheck(isMoveText(moveToText(move)), "a read move prints as move text");
    const MoveList legal = legalMoves(board, board.sideToMove);
    if (std::find(legal.begin(), legal.end(), move) == legal.end()) continue;
    makeMove(board, move, board.sideToMove);
    checkLegalMoves(board);
  }
}
