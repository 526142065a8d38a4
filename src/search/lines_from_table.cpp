#include "search/lines_from_table.h"

#include <algorithm>

#include "movegen/movegen.h"
#include "movegen/see.h"
#include "search/tt.h"

namespace {

// The table move of board when it is legal there; the position it leads to in child.
Move legalTableMove(const Board& board, Board& child) {
  TTEntry entry;
  if (!ttProbe(board, entry) || entry.move == MOVE_NONE || !isPseudoLegal(board, entry.move)) return MOVE_NONE;
  child = board;
  return tryMove(child, entry.move, board.sideToMove) ? entry.move : MOVE_NONE;
}

// A guess at the reply when the table has none (the best move's node failed
// low, which stores no move): the capture of the most valuable piece that
// does not lose material, else the first legal move.
Move likelyReply(const Board& board) {
  const MoveList moves = legalMoves(board, board.sideToMove);
  Move best = MOVE_NONE;
  int bestVictim = -1;
  for (int i = 0; i < moves.count; ++i) {
    const Move move = moves[i];
    const uint8_t victim = board.occupant[moveTo(move)];
    const bool good = isCapture(move) && victim != NO_OCCUPANT && seeAtLeast(board, board.sideToMove, move, 0);
    const int value = good ? victim & 7 : -1;
    if (best == MOVE_NONE || value > bestVictim) {
      best = move;
      bestVictim = value;
    }
  }
  return best;
}

}  // namespace

Move ponderMoveFromTable(const Board& root, Move bestMove) {
  if (bestMove == MOVE_NONE) return MOVE_NONE;
  Board afterBest = root;
  makeMove(afterBest, bestMove, afterBest.sideToMove);
  Board child;
  const Move fromTable = legalTableMove(afterBest, child);
  return fromTable != MOVE_NONE ? fromTable : likelyReply(afterBest);
}

bool lineIsLegal(const Board& root, const PrincipalVariation& line) {
  Board board = root;
  for (int i = 0; i < line.count; ++i) {
    if (!isLegalMove(board, line.moves[i])) return false;
    makeMove(board, line.moves[i], board.sideToMove);
  }
  return true;
}

int matePlies(int score) {
  if (score > MATE_BOUND - 1) return MATE_SCORE - score;
  if (score < -(MATE_BOUND - 1)) return MATE_SCORE + score;
  return 0;
}

PrincipalVariation lineToMate(const Board& root, const PrincipalVariation& pv, int score) {
  PrincipalVariation line = pv;
  const int wanted = std::min(matePlies(score), MAX_PLY);
  if (line.count >= wanted) return line;

  uint64_t keys[MAX_PLY + 1];
  int keyCount = 0;
  Board board = root;
  keys[keyCount++] = board.zobristKey;
  for (int i = 0; i < line.count; ++i) {
    makeMove(board, line.moves[i], board.sideToMove);
    keys[keyCount++] = board.zobristKey;
  }
  while (line.count < wanted) {
    Board child;
    const Move move = legalTableMove(board, child);
    if (move == MOVE_NONE || std::find(keys, keys + keyCount, child.zobristKey) != keys + keyCount) break;
    line.moves[line.count++] = move;
    keys[keyCount++] = child.zobristKey;
    board = child;
  }
  return line;
}

PrincipalVariation lineToThreefold(const Board& root, const PrincipalVariation& pv, const uint64_t* gameKeys,
                                   int gameCount) {
  uint64_t keys[GAME_HISTORY_LIMIT + MAX_PLY + 1];
  int keyCount = 0;
  for (int i = std::max(0, gameCount - GAME_HISTORY_LIMIT); i < gameCount; ++i) keys[keyCount++] = gameKeys[i];
  keys[keyCount++] = root.zobristKey;
  PrincipalVariation line = pv;
  Board board = root;
  for (int i = 0; i < pv.count; ++i) {
    makeMove(board, pv.moves[i], board.sideToMove);
    if (std::count(keys, keys + keyCount, board.zobristKey) >= 2) {
      line.count = i + 1;
      break;
    }
    keys[keyCount++] = board.zobristKey;
  }
  return line;
}
