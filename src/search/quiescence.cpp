// The quiescence search: captures, queen promotions and, at its first ply,
// quiet checks, until the position is quiet. The side to move may stand pat on
// its evaluation unless it is in check; then all its evasions are searched.
#include <algorithm>

#include "board/attacks.h"
#include "board/bitops.h"
#include "movegen/movegen.h"
#include "movegen/see.h"
#include "search/move_picker.h"
#include "search/node_shared.h"
#include "search/quiescence.h"
#include "search/search.h"
#include "search/search_params.h"
#include "search/stop_signals.h"
#include "search/tt.h"

int quiescence(SearchThreadData& td, const Board& board, int ply, int qdepth, int alpha, int beta) {
  const int side = board.sideToMove;
  if (attackersTo(board, side ^ 1, board.kingSquare[side]))
    return quiescenceInCheck(td, board, ply, qdepth, alpha, beta);

  const Bitboard all = allPieces(board);
  const int pieceCount = popCount(all);
  if (isTrivialDraw(board, pieceCount)) return 0;
  if (board.fiftyMoveCounter > 1 && isRepetition(td, board)) return 0;
  if (abortSearch.load(std::memory_order_relaxed)) return 0;

  prefetchPawnEntryOf(td, board);
  TTEntry entry;
  const bool found = ttProbe(board, entry);
  int ttScore = NO_SCORE;
  if (found && entry.score != NO_SCORE) {
    ttScore = scoreFromTT(entry.score, ply);
    // Table cut-off: any entry from this quiescence depth or deeper.
    if (entry.depth >= -qdepth && tableBoundCuts(entry.nodeType(), ttScore, alpha, beta)) return ttScore;
  }
  // Only a node the table does not know stores its fresh evaluation.
  const int eval = tableOrFreshEval(td, board, ply, found ? &entry : nullptr, !found);
  const int standPat = ttScore != NO_SCORE ? refinedEval(eval, ttScore, entry.nodeType()) : eval;

  if (standPat >= beta) return standPat;
  int bestScore = standPat;
  int a = std::max(alpha, standPat);

  MoveSelector picker;
  initQuiescencePicker(picker, board, side, -qdepth, td);
  for (Move m = nextMove(picker); m != MOVE_NONE; m = nextMove(picker)) {
    const bool fromChecks = picker.stage == STAGE_QUIESCENCE_CHECKS;
    const bool plainCapture = !fromChecks && !isPromotion(m);
    if (plainCapture) {
      const int value = victimValueOf(board, side, m);
      if (standPat + value < a - DELTA_MARGIN) {
        bestScore = std::max(bestScore, standPat + value + DELTA_MARGIN);
        continue;
      }
    }
    // The child's table entry starts loading while the exchange tests run.
    ttPrefetch(keyAfterMove(board, m));
    bool winsSomething = false;  // an exchange won by at least 1 is also won by at least 0
    if (plainCapture && standPat < a - EXCHANGE_MARGIN) {
      if (!seeAtLeast(board, side, m, 1)) {
        bestScore = std::max(bestScore, standPat + EXCHANGE_MARGIN);
        continue;
      }
      winsSomething = true;
    }
    if (!winsSomething && !seeAtLeast(board, side, m, 0)) continue;

    Board child = board;
    if (!tryMoveOutOfCheck(child, m, side)) continue;
    notePly(td, ply + 1, child);
    countNode(td);
    const int score = fromChecks ? -quiescenceInCheck(td, child, ply + 1, qdepth + 1, -beta, -a)
                                 : -quiescence(td, child, ply + 1, qdepth + 1, -beta, -a);
    if (score >= beta) {
      ttStore(board, scoreToTT(score, ply), m, eval, -qdepth, LOWER_BOUND);
      return score;
    }
    if (score > bestScore) {
      bestScore = score;
      a = std::max(a, score);
    }
  }
  return bestScore;
}

int quiescenceInCheck(SearchThreadData& td, const Board& board, int ply, int qdepth, int alpha, int beta) {
  if (board.fiftyMoveCounter >= 2 && isRepetition(td, board)) return 0;

  const int side = board.sideToMove;
  MoveList moves;
  evasions(board, moves, side);
  const int mated = ply - MATE_SCORE;
  if (moves.empty()) return mated;

  int bestScore = NO_SCORE;
  for (const Move m : moves) {
    if (bestScore > -MATE_BOUND && !isCapture(m) && !seeAtLeast(board, side, m, 0)) continue;
    ttPrefetch(keyAfterMove(board, m));
    Board child = board;
    if (!tryMove(child, m, side)) continue;
    notePly(td, ply + 1, child);
    countNode(td);
    pushHistoryKey(td, board.zobristKey);
    const int score = -quiescence(td, child, ply + 1, qdepth + 1, -beta, -alpha);
    popHistoryKey(td);
    if (score >= beta) return score;
    if (score > bestScore) {
      bestScore = score;
      alpha = std::max(alpha, score);
    }
  }
  return bestScore != NO_SCORE ? bestScore : mated;
}
