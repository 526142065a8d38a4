// The root: one search of the root moves at a given depth and window.
#include <algorithm>
#include <thread>

#include "board/attacks.h"
#include "movegen/see.h"
#include "search/node_shared.h"
#include "search/pv_search.h"
#include "search/reductions.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/search_output.h"
#include "search/search_params.h"
#include "search/stop_signals.h"

void rootSearch(const Board& board, MoveList& rootMoves, int depth, int alpha, int beta, int& bestIndex, int& bestScore,
                int startIndex, int threadId, PrincipalVariation& pv) {
  SearchThreadData& td = *threadDataList[threadId];
  const int side = board.sideToMove;
  pushHistoryKey(td, board.zobristKey);
  std::this_thread::yield();

  bestScore = NO_SCORE;
  bestIndex = -1;
  int k = 1;
  PrincipalVariation childPv;
  childPv.count = 0;
  SearchStackEntry* stack = td.searchStack;

  for (int i = startIndex; i < rootMoves.count; ++i) {
    const Move m = rootMoves[i];
    if (threadId == 0) {
      const int64_t elapsed = elapsedMilliseconds();
      if (elapsed > CURRENT_MOVE_LINE_AFTER_MS) printCurrentMoveLine(board, depth, m, i + 1, elapsed);
    }
    Board child = board;
    makeMove(child, m, side);
    notePly(td, 1, child);
    countNode(td);

    const int piece = pieceTypeOn(board, side, moveFrom(m));
    stack[1].counterMoveTable = &td.counterMoveHistory[piece][moveTo(m)];
    stack[1].followUpTable = nullptr;
    stack[2].followUpTable = &td.followUpHistory[piece][moveTo(m)];

    int r = 0;
    if (depth >= REDUCTION_DEPTH && k >= 2 && !isCapture(m) && !isPromotion(m))
      r = std::max(
          0, reductionTable[std::min(depth, REDUCTION_TABLE_SIZE - 1)][std::min(k, REDUCTION_TABLE_SIZE - 1)] - 1);
    const bool check = attackersTo(child, side, child.kingSquare[side ^ 1]) != 0;
    const int newDepth = depth - 1 + (check && seeAtLeast(board, side, m, 0) ? 1 : 0);

    int v;
    if (i == 0) {
      v = -pvSearch(td, child, newDepth, -beta, -alpha, false, &stack[1], childPv);
    } else {
      v = -pvSearch(td, child, newDepth - r, -alpha - 1, -alpha, true, &stack[1], childPv);
      if (r > 0 && v > alpha) v = -pvSearch(td, child, newDepth, -alpha - 1, -alpha, true, &stack[1], childPv);
      if (v > alpha && v < beta) v = -pvSearch(td, child, newDepth, -beta, -alpha, false, &stack[1], childPv);
    }
    if (searchUnwinds(td)) break;

    if (v > bestScore) {
      bestScore = v;
      if (v > alpha || i == 0) setLine(pv, m, childPv);
      if (v > alpha) {
        bestIndex = i;
        alpha = v;
      }
    }
    if (v >= beta) break;
    ++k;
  }
  popHistoryKey(td);
}
