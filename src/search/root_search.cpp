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

namespace {

// Where the root differs from the nodes below it by design: its quiet moves
// are reduced by one ply less than the table says, with none of the node's
// history, killer and improvement terms, and a reduced move's full-depth
// re-search still expects a cut, as its null-window search did.
constexpr int ROOT_REDUCTION_RELIEF = 1;
constexpr bool ROOT_RESEARCH_EXPECTS_CUT = true;

}  // namespace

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
      r = std::max(0, reductionTable[std::min(depth, REDUCTION_TABLE_SIZE - 1)][std::min(k, REDUCTION_TABLE_SIZE - 1)] -
                          ROOT_REDUCTION_RELIEF);
    const bool check = attackersTo(child, side, child.kingSquare[side ^ 1]) != 0;
    const int newDepth = depth - 1 + checkExtension(board, side, m, check, false);
    const int v = searchMadeMove(td, child, newDepth, r, alpha, beta, i == 0, false, ROOT_RESEARCH_EXPECTS_CUT,
                                 &stack[1], childPv);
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
