// Iterative deepening: every search thread searches the root depth after
// depth with aspiration windows, for one or more principal variations, and
// keeps the root moves ordered by their latest results. Thread 0 alone prints,
// reads the clock and decides when the search ends.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/board.h"
#include "search/move_picker.h"
#include "search/search.h"
#include "search/search_flags.h"
#include "search/search_output.h"
#include "search/table_line.h"

namespace {

// Depth schedule of the other threads, by threadId mod 16.
constexpr int SKIP_PERIOD[16] = {1, 2, 2, 4, 4, 3, 2, 5, 4, 3, 2, 6, 5, 4, 3, 2};
constexpr int SKIP_DEPTHS[16] = {1, 1, 1, 2, 2, 2, 1, 3, 2, 2, 1, 3, 3, 2, 2, 1};

constexpr double SOFT_FRACTION = 0.85;

int16_t rootOrderingScore(const Board& board, const SearchThreadData& td, Move move, int depth) {
  const int side = board.sideToMove;
  if (isCapture(move)) return int16_t(captureOrder(board, td, side, move, depth) + 16384);
  if (moveKind(move) == 11) return 2048;
  return int16_t(td.history[side][pieceTypeOn(board, side, moveFrom(move))][moveTo(move)]);
}

void resortRootMoves(const Board& board, const SearchThreadData& td, MoveList& rootMoves, int from, int depth) {
  int16_t scores[MAX_MOVES];
  for (int i = from; i < rootMoves.count; ++i) scores[i] = rootOrderingScore(board, td, rootMoves[i], depth);
  for (int i = from; i < rootMoves.count; ++i) {
    int best = i;
    for (int j = i + 1; j < rootMoves.count; ++j)
      if (scores[j] > scores[best]) best = j;
    std::swap(rootMoves[i], rootMoves[best]);
    std::swap(scores[i], scores[best]);
  }
}

// Whether score proves a mate for the side to move in at most mateLimit moves.
bool provesMate(int score, int mateLimit) {
  return mateLimit > 0 && score > MATE_BOUND - 1 && (MATE_SCORE - score) / 2 + 1 <= mateLimit;
}

// Thread 0's end of a search: the other threads unwind; a ponder search waits
// for ponderhit or stop, and an infinite one for stop, unless the mate it was
// told to find is proven; then the bestmove line.
void finish(const Board& board, const TimeManagement& tm, Move bestMove, Move ponderMove, bool mateProven) {
  abortSearch = true;
  waitForRelease(tm.infinite && !mateProven);
  if (ponderMove == MOVE_NONE) ponderMove = ponderMoveFromTable(board, bestMove);
  searchStopped = true;
  printBestMove(bestMove, ponderMove);
}

}  // namespace

void iterativeDeepening(const Board& board, const TimeManagement& tm, MoveList rootMoves, int32_t tbRootValue,
                        bool tbRootHit, int threadId) {
  SearchThreadData& td = *threadDataList[threadId];
  const bool main = threadId == 0;
  int depth = 1;
  int score = NO_SCORE, prevScore = NO_SCORE, bestIndex = -1;
  Move bestMove = rootMoves.count > 0 ? rootMoves[0] : MOVE_NONE;
  Move previousBestMove = MOVE_NONE, ponderMove = MOVE_NONE;
  double timeFactor = 1.0;
  int stability = 0;
  bool mateProven = false;
  PrincipalVariation pv;
  pv.count = 0;

  for (;;) {
    double f = (2 * timeFactor + 1) / 3;
    int64_t elapsed = elapsedMilliseconds();

    if (multiPV >= 1 && rootMoves.count > 0) {
      for (int line = 1; line <= multiPV && line <= rootMoves.count; ++line) {
        prevScore = score;
        const int delta = std::abs(score) / 25 + 14 - std::min(depth / 4, 6);
        int deltaLow = delta, deltaHigh = delta;
        int alpha = -MATE_SCORE, beta = MATE_SCORE;
        if (multiPV == 1 && depth > 5 && score >= -2499 && score <= 2499) {
          alpha = score - delta;
          beta = score + delta;
        }

        bestIndex = -1;  // a line that is not searched at all counts as interrupted
        while (!abortSearch) {
          td.qsearchRootPly = 0;
          std::fill(&td.killers[0][0], &td.killers[0][0] + KILLER_PLIES * 2, MOVE_NONE);
          pv.count = 0;
          rootSearch(board, rootMoves, depth, alpha, beta, bestIndex, score, line - 1, threadId, pv);
          elapsed = elapsedMilliseconds();
          if (line == 1) {
            if (pv.count >= 2) ponderMove = pv.moves[1];
            else if (bestIndex != 0) ponderMove = MOVE_NONE;
          }
          if (bestIndex == -1 && !abortSearch) {
            if (main) printBoundLine(depth, score, false, elapsed, pv, tbRootValue, tbRootHit);
            f *= 1.15;
            beta = (alpha + beta) / 2;
            alpha = score - deltaLow <= -2501 ? -MATE_SCORE : score - deltaLow;
            deltaLow = 3 * deltaLow / 2;
            continue;
          }
          if (bestIndex == -1 || score < beta) break;

          if (main) printBoundLine(depth, score, true, elapsed, pv, tbRootValue, tbRootHit);
          alpha = (alpha + beta) / 2;
          beta = score + deltaHigh >= 2501 ? MATE_SCORE : score + deltaHigh;
          deltaHigh = 3 * deltaHigh / 2;
          if (main && line == 1 && bestIndex == 0 && rootMoves[0] == previousBestMove && tm.mode == MODE_CLOCK &&
              double(elapsed) >= SOFT_FRACTION * tm.allotment)
            break;  // a late fail high of the established best move is accepted as it stands
          std::swap(rootMoves[line - 1], rootMoves[bestIndex]);
          // The fail-high move now stands at its line's place; should the search be
          // stopped before the re-search, the swap below must leave it there.
          bestIndex = line - 1;
          bestMove = rootMoves[0];
        }

        if (bestIndex == -1) {
          if (main) printInterruptedLine(depth, elapsed);
          break;
        }
        std::swap(rootMoves[line - 1], rootMoves[bestIndex]);
        bestMove = rootMoves[0];
        resortRootMoves(board, td, rootMoves, line, depth);
        if (main) printResultLine(board, depth, line, score, elapsed, pv, tbRootValue, tbRootHit);
        // A mate limit is met once an iteration completes with a short enough mate
        // for the first line; while pondering it waits for ponderhit like any limit.
        if (line == 1 && provesMate(score, tm.mateLimit) && !pondering) mateProven = true;
      }
    }

    // Epilogue: how stable the result is decides how much more time to spend.
    if (bestMove == previousBestMove) {
      ++stability;
      f *= 0.92;
    } else {
      stability = 1;
      f = f < 1.0 ? 1.3 : f * 1.3;
    }
    if (main && tm.mode == MODE_CLOCK) {
      const double root = std::sqrt(std::abs(double(prevScore) - double(score)));
      timeFactor = root < 7 ? f * (0.92 + root / 25) : f * 1.2;
    } else {
      timeFactor = 1.0;
    }

    if (main && !pondering && tm.mode == MODE_CLOCK && multiPV == 1 && stability > depth / 5 + 7 &&
        tm.allotment / 16 < elapsed && elapsed < tm.allotment / 2 && score >= -2499 && score <= 2499) {
      const int s = score - std::abs(score) / 3 - depth - 150;
      int alternativeIndex, alternativeScore;
      PrincipalVariation alternativePv;
      alternativePv.count = 0;
      rootSearch(board, rootMoves, depth - depth / 8 - 4, s - 1, s, alternativeIndex, alternativeScore, 1, threadId,
                 alternativePv);
      if (alternativeScore < s) return finish(board, tm, bestMove, ponderMove, mateProven);
      stability = -128;
    }
    previousBestMove = bestMove;

    if (!main) {
      // Thread 0 has stopped the search, or it has been stopped for it.
      if (abortSearch) return;
      int next = depth + 1;
      const int slot = threadId % 16;
      if ((slot + next) % SKIP_PERIOD[slot] == 0) next += SKIP_DEPTHS[slot];
      if (next > 127) return;
      depth = next;
      continue;
    }

    const int next = depth + 1;
    const bool deeper = next <= 127;
    if (abortSearch || mateProven) return finish(board, tm, bestMove, ponderMove, mateProven);
    elapsed = elapsedMilliseconds();
    bool iterate;
    if (tm.mode == MODE_CLOCK) {
      iterate = (double(elapsed) < tm.allotment * SOFT_FRACTION * timeFactor || pondering) && deeper;
    } else if (pondering) {
      iterate = deeper;
    } else if (tm.mode == MODE_MOVE_TIME) {
      iterate = elapsed < tm.allotment && deeper;
    } else if (tm.mode == MODE_DEPTH) {
      iterate = tm.allotment >= next;
    } else {
      iterate = false;
    }
    if (!iterate) return finish(board, tm, bestMove, ponderMove, mateProven);
    depth = next;
  }
}
