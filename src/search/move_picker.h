// Move ordering: the staged picker of the main and quiescence searches and the
// history tables that learn from cut-offs.
#pragma once

#include <cstdint>

#include "board/bitops.h"
#include "board/board.h"
#include "eval/eval_params.h"
#include "movegen/checks.h"
#include "search/thread_data.h"

enum PickerStage : int {
  STAGE_MAIN_START = 0,
  STAGE_TT_MOVE = 1,
  STAGE_CAPTURES = 2,
  STAGE_QUIETS = 3,
  STAGE_QUIESCENCE_START = 4,
  STAGE_QUIESCENCE_CAPTURES = 5,
  STAGE_QUIESCENCE_PROMOTIONS = 6,
  STAGE_QUIESCENCE_CHECKS = 7,
};

// Middle-game material, and a king above any exchange.
constexpr int victimValue[6] = {materialValues[MG][PAWN], materialValues[MG][KNIGHT], materialValues[MG][BISHOP],
                                materialValues[MG][ROOK], materialValues[MG][QUEEN],  16383};
constexpr int attackerRank[6] = {4, 3, 2, 1, 0, 5};

struct MoveSelector {
  const Board* board;
  int colour;
  int depth;  // the node's depth; minus the quiescence depth in the quiescence search
  SearchThreadData* threadData;
  SearchStackEntry* stackEntry;  // none in the quiescence search
  int stage;
  Move ttMove;
  bool inCheck;         // the main search generates evasions
  Move pendingRemoval;  // a table move to take out of the non-captures once they are generated
  // Once set, quiet moves that give no check are picked but not returned: the
  // main search would prune every one of them.
  const CheckInfo* passQuietsWithoutCheck;
  MoveList moves;  // raw moves of the stages, captures first
  // The scored entries, moves and scores in two arrays so that the search for
  // the best remaining score runs over packed 16-bit values; that search reads
  // a little past the last entry.
  Move scoredMoves[MAX_MOVES];
  int16_t scoredValues[MAX_MOVES + HIGHEST_ENTRY_OVERREAD];
  int scoredCount;
  int stageEnd;
  int captureCount;
  int pickedCount;  // entries 0 .. pickedCount-1 were returned (or passed over), in that order
};

// The node's moves are generated, in nodeMoves's order, only once the table
// move (if any) has been returned, and the non-captures only once the captures
// are exhausted: a cut-off before either needs no list of them.
void initPicker(MoveSelector& picker, const Board& board, int colour, int depth, SearchThreadData& threadData,
                SearchStackEntry* stackEntry, Move ttMove, bool inCheck);
// The main search's full pseudo-legal list, every capture before every non-capture.
void nodeMoves(const Board& board, MoveList& moves, int colour, bool inCheck);
void initQuiescencePicker(MoveSelector& picker, const Board& board, int colour, int depth,
                          SearchThreadData& threadData);
void advanceStage(MoveSelector& picker);
Move nextMove(MoveSelector& picker);

// victimValue of the piece on move's destination; an empty one (en passant)
// counts as a pawn, as occupiedPieceType reads it.
inline int victimValueOf(const Board& board, int colour, Move move) {
  return victimValue[occupiedPieceType(board, colour ^ 1, moveTo(move))];
}

// The piece captured by move, pawn when the destination is empty (en passant).
inline int capturedType(const Board& board, int colour, Move move) {
  return occupiedPieceType(board, colour ^ 1, moveTo(move));
}

// The order of a capture by victim, attacker, depth and capture history; the
// main picker and the root list each add their own offset.
inline int captureOrder(const Board& board, const SearchThreadData& td, int colour, Move move, int depth) {
  const int mover = occupiedPieceType(board, colour, moveFrom(move)), captured = capturedType(board, colour, move);
  return (victimValue[captured] + attackerRank[mover]) * 8 / (depth + 4) +
         td.captureHistory[colour][mover][captured][moveTo(move)];
}
