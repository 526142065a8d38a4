/*
 * Hands out a node's moves one at a time, best first, generating and scoring each group only when
 * the one before it has run out. advanceStage steps through the stages and appends scored entries;
 * nextMove selects from those between pickedCount and stageEnd. A main-search picker holding a
 * table move must be advanced once before the first nextMove, or that move is skipped, and once
 * more after it has been returned, or nextMove returns it again. The quiescence picker needs no
 * such calls and runs through captures, queen promotions and, at depth 0, quiet checks.
 */
#include "search/move_picker.h"

#include <cstdint>

#include "board/attacks.h"
#include "board/bitops.h"
#include "movegen/checks.h"
#include "movegen/movegen.h"
#include "movegen/see.h"

namespace {

// Move and score share one index, and the count rises only with the second write. The score is
// narrowed to 16 bits, so the callers' offsets must keep it in that range.
inline void append(MoveSelector& picker, Move move, int score) {
  picker.scoredMoves[picker.scoredCount] = move;
  picker.scoredValues[picker.scoredCount++] = int16_t(score);
}

// Removes move from moves[first ..], the later moves moving up one place.
// Returns where it was, or -1.
inline int removeMove(MoveList& moves, int first, Move move) {
  if (move == MOVE_NONE) return -1;
  for (int i = first; i < moves.count; ++i)
    if (moves[i] == move) {
      for (int j = i + 1; j < moves.count; ++j) moves[j - 1] = moves[j];
      --moves.count;
      return i;
    }
  return -1;
}

// Calls scoreRun(begin, end, mover type) for moves[begin .. ] run by run; a
// move removed at position removed (-1 for none) shortened the run that held it.
template <typename ScoreRun>
inline void forEachRun(const MoverRuns& runs, int begin, int removed, ScoreRun scoreRun) {
  // The run ends were recorded before the removal, so each end beyond the removed position drops
  // by one. With begin 2, ends 5 and 9 and removed 6, the runs become 2 to 5 and 5 to 8, ends
  // excluded. The test for -1 keeps the ends unshifted when nothing was removed.
  for (int r = 0; r < runs.count; ++r) {
    const int end = runs.runs[r].end - (removed >= 0 && runs.runs[r].end > removed);
    scoreRun(begin, end, runs.runs[r].type);
    begin = end;
  }
}

// One mover type's continuation row.
inline void prefetchRow(const int16_t (&row)[64]) { prefetchObject<sizeof(row)>(row); }

// Stands in for a missing continuation table: every value 0.
const int16_t NO_CONTINUATION[64] = {};

// The captures of the main search, or every evasion in check; non-captures
// follow when the captures are exhausted.
void firstMoves(MoveSelector& picker) {
  const Board& board = *picker.board;
  MoveList& moves = picker.moves;
  moves.clear();
  if (picker.inCheck) {
    evasions(board, moves, picker.colour);
    return;
  }
  kingCaptures(board, moves, picker.colour);
  pawnCaptures(board, moves, picker.colour, board.occupancy[picker.colour ^ 1], true);
  pieceCaptures(board, moves, picker.colour, board.occupancy[picker.colour ^ 1]);
}

// Counts the leading captures, so it relies on the generators listing them first. The offset keeps
// the order within the stage but drops captures far below typical quiet scores, which matters once
// losing ones are left over. A victim worth 1368 taken by an attacker of rank 4 at depth 4 gives
// (1368 + 4) * 8 / 8 = 1372, then -15012 before capture history.
void scoreCaptures(MoveSelector& picker) {
  const Board& board = *picker.board;
  MoveList& moves = picker.moves;
  int count = 0;
  while (count < moves.count && isCapture(moves[count])) ++count;
  picker.captureCount = count;
  picker.stage = STAGE_CAPTURES;
  for (int i = 0; i < count; ++i)
    append(picker, moves[i], captureOrder(board, *picker.threadData, picker.colour, moves[i], picker.depth) - 16384);
  picker.stageEnd = picker.scoredCount;
}

void scoreQuiets(MoveSelector& picker) {
  const Board& board = *picker.board;
  const SearchStackEntry* entry = picker.stackEntry;
  const Move killer = picker.threadData->killers[entry->ply][0];
  picker.stage = STAGE_QUIETS;
  MoveList& moves = picker.moves;
  // The moves of one mover type read one row of each history table.
  auto scoreRun = [&](int begin, int end, int piece) {
    const int32_t* history = picker.threadData->history[picker.colour][piece];
    const int16_t* counter = entry->counterMoveTable ? (*entry->counterMoveTable)[piece] : NO_CONTINUATION;
    const int16_t* followUp = entry->followUpTable ? (*entry->followUpTable)[piece] : NO_CONTINUATION;
    for (int i = begin; i < end; ++i) {
      // A killer ranks just below a queen promotion, and both normally precede moves scored by
      // history. Table values of 300, 50 and -20 give 330 - 4096 = -3766, still well ahead of a
      // losing capture near -15000.
      const Move move = moves[i];
      const int to = moveTo(move);
      const int value = move == killer                           ? 2047
                        : moveKind(move) == KIND_QUEEN_PROMOTION ? 2048
                                                                 : history[to] + counter[to] + followUp[to] - 4096;
      append(picker, move, value);
    }
  };
  if (!picker.inCheck) {
    // The continuation rows are read at random and are seldom in the nearest
    // caches: ask for the rows of every mover type present before generating.
    for (int piece = PAWN; piece <= KING; ++piece)
      if (board.pieces[picker.colour][piece]) {
        if (entry->counterMoveTable) prefetchRow((*entry->counterMoveTable)[piece]);
        if (entry->followUpTable) prefetchRow((*entry->followUpTable)[piece]);
      }
    // The non-captures join the list only now: a cut-off among the captures
    // never needs them. The table move leaves them as it would the whole list.
    const int first = moves.count;
    MoverRuns runs;
    quietMoves(board, moves, picker.colour, &runs);
    // This must come after generation and before scoring: the table move has already been
    // returned, and the run ends are corrected by the position found here.
    const int removed = removeMove(moves, first, picker.pendingRemoval);
    forEachRun(runs, first, removed, scoreRun);
  } else {
    // Evasions were all generated at the first stage and come without runs, so each move is scored
    // as a run of its own. A table move among them was removed back then.
    for (int i = picker.captureCount; i < moves.count; ++i)
      scoreRun(i, i + 1, occupiedPieceType(board, picker.colour, moveFrom(moves[i])));
  }
  // The stage now also covers the losing captures, which lie between pickedCount and the first
  // non-capture.
  picker.stageEnd = picker.scoredCount;
}

// The victim decides and the attacker only breaks ties: the closest victim values, 404 and 448,
// differ by 44, while ranks span 0 to 5. Each run must be closed right after its generator, or its
// moves would be credited to the wrong mover.
void quiescenceCaptures(MoveSelector& picker) {
  const Board& board = *picker.board;
  const int colour = picker.colour;
  MoveList& moves = picker.moves;
  moves.clear();
  MoverRuns runs;
  kingCaptures(board, moves, colour);
  runs.close(KING, moves.count);
  pawnCaptures(board, moves, colour, board.occupancy[colour ^ 1], false);
  runs.close(PAWN, moves.count);
  pieceCaptures(board, moves, colour, board.occupancy[colour ^ 1], &runs);
  forEachRun(runs, 0, -1, [&](int begin, int end, int mover) {
    for (int i = begin; i < end; ++i)
      append(picker, moves[i], victimValueOf(board, colour, moves[i]) + attackerRank[mover]);
  });
  picker.stageEnd = picker.scoredCount;
}

// Works on whole pawn sets: shift, mask off wraps around the board edge, keep the last rank. The
// origin is the target minus the delta, so a white pawn on 52 capturing on 59 is recovered as 59 -
// 7 = 52. Equal scores keep the order of appending, captures before pushes.
void quiescencePromotions(MoveSelector& picker) {
  const Board& board = *picker.board;
  const int colour = picker.colour;
  const Bitboard pawns = board.pieces[colour][PAWN];
  const Bitboard enemies = board.occupancy[colour ^ 1];
  const Bitboard lastRank = colour == WHITE ? RANK_8 : RANK_1;
  Bitboard towardA, towardH, pushes;
  int deltaA, deltaH, deltaPush;
  if (colour == WHITE) {
    towardA = (pawns << 7) & NOT_FILE_H & enemies & lastRank;
    towardH = (pawns << 9) & NOT_FILE_A & enemies & lastRank;
    pushes = (pawns << 8) & ~allPieces(board) & lastRank;
    deltaA = 7, deltaH = 9, deltaPush = 8;
  } else {
    towardA = (pawns >> 9) & NOT_FILE_H & enemies & lastRank;
    towardH = (pawns >> 7) & NOT_FILE_A & enemies & lastRank;
    pushes = (pawns >> 8) & ~allPieces(board) & lastRank;
    deltaA = -9, deltaH = -7, deltaPush = -8;
  }
  while (towardA) {
    const int to = popLowest(towardA);
    append(picker, makeMoveCode(to - deltaA, to, KIND_QUEEN_CAPTURE_PROMOTION), 0);
  }
  while (towardH) {
    const int to = popLowest(towardH);
    append(picker, makeMoveCode(to - deltaH, to, KIND_QUEEN_CAPTURE_PROMOTION), 0);
  }
  while (pushes) {
    const int to = popLowest(pushes);
    append(picker, makeMoveCode(to - deltaPush, to, KIND_QUEEN_PROMOTION), 0);
  }
  picker.stageEnd = picker.scoredCount;
}

}  // namespace

// Leaves the table move in the list, so a caller such as the singular test has to skip it itself.
void nodeMoves(const Board& board, MoveList& moves, int colour, bool inCheck) {
  moves.clear();
  if (inCheck)
    evasions(board, moves, colour);
  else
    allMoves(board, moves, colour);
}

namespace {

// Keeps pointers to the board, thread data and stack entry, which must outlive the picker. The
// scored arrays are not cleared; only entries below scoredCount are meaningful.
void resetPicker(MoveSelector& picker, const Board& board, int colour, int depth, SearchThreadData& threadData,
                 SearchStackEntry* stackEntry, int stage, Move ttMove, bool inCheck) {
  picker.board = &board;
  picker.colour = colour;
  picker.depth = depth;
  picker.threadData = &threadData;
  picker.stackEntry = stackEntry;
  picker.stage = stage;
  picker.ttMove = ttMove;
  picker.inCheck = inCheck;
  picker.pendingRemoval = MOVE_NONE;
  picker.passQuietsWithoutCheck = nullptr;
  picker.moves.count = 0;
  // Equal pickedCount and stageEnd mark a stage as exhausted, which makes nextMove advance at
  // once.
  picker.scoredCount = picker.stageEnd = picker.captureCount = picker.pickedCount = 0;
}

}  // namespace

void initPicker(MoveSelector& picker, const Board& board, int colour, int depth, SearchThreadData& threadData,
                SearchStackEntry* stackEntry, Move ttMove, bool inCheck) {
  resetPicker(picker, board, colour, depth, threadData, stackEntry, STAGE_MAIN_START, ttMove, inCheck);
}

// The null stack entry is acceptable because this stage sequence never reaches scoreQuiets, which
// dereferences it.
void initQuiescencePicker(MoveSelector& picker, const Board& board, int colour, int depth,
                          SearchThreadData& threadData) {
  resetPicker(picker, board, colour, depth, threadData, nullptr, STAGE_QUIESCENCE_START, MOVE_NONE, false);
}

void advanceStage(MoveSelector& picker) {
  switch (picker.stage) {
    case STAGE_MAIN_START:
      if (picker.ttMove != MOVE_NONE) {
        picker.stage = STAGE_TT_MOVE;
        return;
      }
      firstMoves(picker);
      scoreCaptures(picker);
      return;
    case STAGE_TT_MOVE:
      // The table move, returned already, is not produced again.
      firstMoves(picker);
      // Not found among the captures or evasions, the table move can only turn up among the
      // non-captures, so its removal waits until scoreQuiets has generated them.
      if (removeMove(picker.moves, 0, picker.ttMove) < 0) picker.pendingRemoval = picker.ttMove;
      scoreCaptures(picker);
      return;
    case STAGE_CAPTURES: scoreQuiets(picker); return;
    case STAGE_QUIESCENCE_START:
      picker.stage = STAGE_QUIESCENCE_CAPTURES;
      quiescenceCaptures(picker);
      return;
    case STAGE_QUIESCENCE_CAPTURES:
      picker.stage = STAGE_QUIESCENCE_PROMOTIONS;
      quiescencePromotions(picker);
      return;
    case STAGE_QUIESCENCE_PROMOTIONS:
      picker.stage = STAGE_QUIESCENCE_CHECKS;
      // At other depths stageEnd stays put, so nextMove finds the last stage empty and returns
      // MOVE_NONE.
      if (picker.depth == 0) {
        MoveList checks;
        quietChecks(*picker.board, checks, picker.colour);
        for (const Move move : checks) append(picker, move, 0);
        picker.stageEnd = picker.scoredCount;
      }
      return;
    default: return;
  }
}

namespace {

// The first entry with the highest score in values[begin .. end-1].
inline int bestEntry(const int16_t* values, int begin, int end) {
  // The index found is relative to the slice, hence the added begin.
  return begin + firstHighestIndex(values + begin, end - begin);
}

inline void swapEntries(MoveSelector& picker, int a, int b) {
  std::swap(picker.scoredMoves[a], picker.scoredMoves[b]);
  std::swap(picker.scoredValues[a], picker.scoredValues[b]);
}

}  // namespace

// A selection sort spread over the calls: each call moves one best entry to the front, so a
// cut-off saves ordering the rest.
Move nextMove(MoveSelector& picker) {
  if (picker.stage == STAGE_TT_MOVE) return picker.ttMove;
  for (;;) {
    // A loop, since a newly entered stage may add no entries at all.
    while (picker.pickedCount >= picker.stageEnd) {
      if (picker.stage == STAGE_QUIETS || picker.stage == STAGE_QUIESCENCE_CHECKS) return MOVE_NONE;
      advanceStage(picker);
    }
    const int best = bestEntry(picker.scoredValues, picker.pickedCount, picker.stageEnd);
    const Move move = picker.scoredMoves[best];
    // The exchange test runs only when a capture comes up for picking. If entry 1 of 3 loses
    // material, stageEnd falls to 2 and entries 1 and 2 trade places; scoredCount stays 3, so the
    // capture returns in the next stage, where it is not tested again.
    if (picker.stage == STAGE_CAPTURES && isCapture(move) && !seeAtLeast(*picker.board, picker.colour, move, 0)) {
      // Losing captures wait behind the non-captures.
      --picker.stageEnd;
      swapEntries(picker, best, picker.stageEnd);
      continue;
    }
    swapEntries(picker, best, picker.pickedCount);
    ++picker.pickedCount;
    // A move passed over here has already been counted as picked. Captures, promotions and the
    // table move are returned regardless.
    if (picker.passQuietsWithoutCheck && !isCapture(move) && !isPromotion(move) && move != picker.ttMove &&
        !givesCheck(*picker.board, *picker.passQuietsWithoutCheck, move))
      continue;
    return move;
  }
}
