#include "search/lines_from_table.h"

#include <algorithm>

#include "board/attacks.h"
#include "movegen/movegen.h"
#include "movegen/see.h"
#include "search/search_params.h"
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

namespace {

// Whether a pawn of the side to move stands where it could take a pawn of the
// other side that had just advanced two squares on file: the one way the file
// of such a pawn makes a position differ from the same placement without it.
bool enPassantPossible(const Board& board, int file) {
  const int us = board.sideToMove;
  const int target = file + (us == WHITE ? 40 : 16);
  return board.pieces[us][PAWN] & pawnAttackOrigins(us, target);
}

uint64_t keyWithEpFile(uint64_t key, int from, int to) {
  return key ^ zobristKeys[ZOBRIST_EP_INDEX + from] ^ zobristKeys[ZOBRIST_EP_INDEX + to];
}

// The key of board as a repetition counts it: the key leaves out an
// en-passant file no pawn can take on.
uint64_t repetitionKey(const Board& board) {
  return board.epFile == NO_EP_FILE || enPassantPossible(board, board.epFile)
             ? board.zobristKey
             : keyWithEpFile(board.zobristKey, board.epFile, NO_EP_FILE);
}

// Whether a key of the game (raw, with whatever en-passant file it had) is
// board's position, whose repetitionKey is key: the same key, or, when key
// holds no en-passant file, the same placement with the file of a pawn that
// could not be taken.
bool sameGamePosition(uint64_t gameKey, const Board& board, uint64_t key) {
  if (gameKey == key) return true;
  if (key == board.zobristKey && board.epFile != NO_EP_FILE) return false;
  for (int file = 0; file < 8; ++file)
    if (gameKey == keyWithEpFile(key, NO_EP_FILE, file) && !enPassantPossible(board, file)) return true;
  return false;
}

}  // namespace

PrincipalVariation lineToDraw(const Board& root, const PrincipalVariation& pv, const uint64_t* gameKeys,
                              int gameCount) {
  const int first = std::max(0, gameCount - GAME_HISTORY_LIMIT);
  uint64_t keys[MAX_PLY + 1];  // root and the line's positions, as repetitionKey gives them
  int keyCount = 0;
  keys[keyCount++] = repetitionKey(root);
  PrincipalVariation line = pv;
  Board board = root;
  for (int i = 0; i < pv.count; ++i) {
    makeMove(board, pv.moves[i], board.sideToMove);
    if (board.fiftyMoveCounter >= FIFTY_MOVE_LIMIT) {
      line.count = i + 1;
      break;
    }
    const uint64_t key = repetitionKey(board);
    int seen = static_cast<int>(std::count(keys, keys + keyCount, key));
    for (int g = first; g < gameCount && seen < 2; ++g) seen += sameGamePosition(gameKeys[g], board, key);
    if (seen >= 2) {
      line.count = i + 1;
      break;
    }
    keys[keyCount++] = key;
  }
  return line;
}
