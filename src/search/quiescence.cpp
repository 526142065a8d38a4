// The quiescence search: captures, queen promotions and, at its first ply,
// quiet checks, until the position is quiet. The side to move may stand pat on
// its evaluation unless it is in check; then all its evasions are searched.
#include <algorithm>

#include "board/attacks.h"
#include "board/bitops.h"
#include "eval/evaluate.h"
#include "movegen/movegen.h"
#include "movegen/see.h"
#include "search/move_picker.h"
#include "search/search.h"
#include "search/search_flags.h"
#include "search/tt.h"

namespace {
constexpr int DELTA_MARGIN = 130;
constexpr int EXCHANGE_MARGIN = 80;
}  // namespace

int quiescence(const Board& board, int qdepth, int alpha, int beta, int threadId) {
  const int side = board.sideToMove;
  if (attackersTo(board, side ^ 1, board.kingSquare[side])) return quiescenceInCheck(board, qdepth, alpha, beta, threadId);

  SearchThreadData& td = *threadDataList[threadId];
  const Bitboard all = allPieces(board);
  const int pieceCount = popCount(all);
  if (pieceCount < 4 && (pieceCount == 2 || (board.pieces[WHITE][KNIGHT] | board.pieces[BLACK][KNIGHT] |
                                              board.pieces[WHITE][BISHOP] | board.pieces[BLACK][BISHOP])))
    return 0;
  if (board.fiftyMoveCounter > 1 && isRepetition(td, board)) return 0;
  if (abortSearch.load(std::memory_order_relaxed)) return 0;

  const int ply = td.qsearchRootPly + qdepth;
  TTEntry entry;
  int eval, standPat;
  if (ttProbe(board, entry)) {
    int ttScore = entry.score;
    const int type = entry.nodeType();
    if (ttScore != NO_SCORE) {
      ttScore = scoreFromTT(ttScore, ply);
      if (entry.depth >= -qdepth) {
        if (type == UPPER_BOUND && alpha >= ttScore) return ttScore;
        if ((type == LOWER_BOUND && ttScore >= beta) || type == EXACT) return ttScore;
      }
    }
    if (entry.staticEval != NO_EVAL) {
      eval = entry.staticEval;
    } else {
      EvalWorkspace workspace;
      eval = evaluate(workspace, board);
      if (side == BLACK) eval = -eval;
    }
    standPat = eval;
    if (ttScore != NO_SCORE &&
        (type == EXACT || (type == UPPER_BOUND && ttScore < eval) || (type == LOWER_BOUND && ttScore > eval)))
      standPat = ttScore;
  } else {
    EvalWorkspace workspace;
    eval = evaluate(workspace, board);
    if (side == BLACK) eval = -eval;
    ttStore(board, NO_SCORE, MOVE_NONE, eval, -8, EVAL_ONLY);
    standPat = eval;
  }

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
    countNode(td);
    const int score = fromChecks ? -quiescenceInCheck(child, qdepth + 1, -beta, -a, threadId)
                                 : -quiescence(child, qdepth + 1, -beta, -a, threadId);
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

int quiescenceInCheck(const Board& board, int qdepth, int alpha, int beta, int threadId) {
  SearchThreadData& td = *threadDataList[threadId];
  if (board.fiftyMoveCounter >= 2 && isRepetition(td, board)) return 0;

  const int side = board.sideToMove;
  MoveList moves;
  evasions(board, moves, side);
  const int mated = td.qsearchRootPly + qdepth - MATE_SCORE;
  if (moves.empty()) return mated;

  int bestScore = NO_SCORE;
  for (const Move m : moves) {
    if (bestScore >= -32499 && !isCapture(m) && !seeAtLeast(board, side, m, 0)) continue;
    ttPrefetch(keyAfterMove(board, m));
    Board child = board;
    if (!tryMove(child, m, side)) continue;
    countNode(td);
    pushHistoryKey(td, board.zobristKey);
    const int score = -quiescence(child, qdepth + 1, -beta, -alpha, threadId);
    popHistoryKey(td);
    if (score >= beta) return score;
    if (score > bestScore) {
      bestScore = score;
      alpha = std::max(alpha, score);
    }
  }
  return bestScore != NO_SCORE ? bestScore : mated;
}
