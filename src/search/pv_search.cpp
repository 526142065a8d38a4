// pvSearch: the recursive principal-variation alpha-beta search of one node
// below the root, fail-soft and in negamax form. The node entry handles draws,
// mate distance, the table and tablebase probes, the static evaluation and the
// pruning tried before any move; the move loop prunes, extends and reduces
// moves and stores the node's result.
#include <algorithm>
#include <cassert>
#include <cstdint>

#include "board/attacks.h"
#include "board/bitops.h"
#include "eval/evaluate.h"
#include "movegen/checks.h"
#include "movegen/movegen.h"
#include "movegen/see.h"
#include "search/move_picker.h"
#include "search/search.h"
#include "search/search_flags.h"
#include "search/tt.h"
#include "tablebase/tablebase.h"

namespace {

inline bool hasPieces(const Board& board, int colour) {
  const Bitboard* p = board.pieces[colour];
  return (p[KNIGHT] | p[BISHOP] | p[ROOK] | p[QUEEN]) != 0;
}

inline void setLine(PrincipalVariation& pv, Move move, const PrincipalVariation& child) {
  pv.moves[0] = move;
  const int count = std::min<int>(child.count, MAX_PLY - 1);
  for (int i = 0; i < count; ++i) pv.moves[i + 1] = child.moves[i];
  pv.count = count + 1;
}

inline void setContinuations(SearchThreadData& td, SearchStackEntry* stackEntry, int piece, int to) {
  stackEntry[1].counterMoveTable = &td.counterMoveHistory[piece][to];
  stackEntry[2].followUpTable = &td.followUpHistory[piece][to];
}

inline int continuationValue(const ContinuationTable* table, int piece, int to) {
  return table ? (*table)[piece][to] : 0;
}

}  // namespace

int pvSearch(Board& board, int depth, int alpha, int beta, int threadId, bool cutNode, SearchStackEntry* stackEntry,
             PrincipalVariation& pv) {
  SearchThreadData& td = *threadDataList[threadId];
  const int ply = stackEntry->ply;
  const int side = board.sideToMove;
  pv.count = 0;

  if (depth <= 0 || ply >= 127) {
    if (ply > td.selDepth.load(std::memory_order_relaxed)) td.selDepth.store(ply, std::memory_order_relaxed);
    td.qsearchRootPly = ply;
    return quiescence(board, 0, alpha, beta, threadId);
  }

  // The fifty-move rule draws, unless the move that reached a hundred
  // half-moves mated: checkmate comes first. Only a side in check can be mated.
  if (board.fiftyMoveCounter >= 100)
    return inCheck(board, side) && legalMoves(board, side).empty() ? ply - MATE_SCORE : 0;
  const Bitboard all = allPieces(board);
  const int pieceCount = popCount(all);
  if (pieceCount == 2) return 0;
  if (pieceCount == 3 && (board.pieces[WHITE][KNIGHT] | board.pieces[BLACK][KNIGHT] | board.pieces[WHITE][BISHOP] |
                          board.pieces[BLACK][BISHOP]))
    return 0;
  if (isRepetition(td, board)) return 0;

  const int mate = MATE_SCORE - ply;
  if (beta > mate) {
    if (alpha >= mate) return alpha;
    alpha = std::max(alpha, -mate);
    beta = mate;
  } else if (alpha < -mate) {
    if (-mate >= beta) return beta;
    alpha = -mate;
  }
  const bool pvNode = beta - alpha != 1;

  if (abortSearch.load(std::memory_order_relaxed)) return 0;

  TTEntry entry;
  const bool found = ttProbe(board, entry);
  int ttScore = NO_SCORE, ttDepth = 0, type = EVAL_ONLY;
  Move ttMove = MOVE_NONE;
  if (found) {
    ttScore = entry.score;
    ttMove = entry.move;
    ttDepth = entry.depth;
    type = entry.nodeType();
    if (type == EXACT && ttMove == MOVE_NONE) countTbHit(td);  // only tablebase results look like this
    if (ttScore != NO_SCORE) {
      ttScore = scoreFromTT(ttScore, ply);
      if (!pvNode && ttDepth >= depth) {
        if (type == UPPER_BOUND && alpha >= ttScore) return ttScore;
        if ((type == LOWER_BOUND && ttScore >= beta) || type == EXACT) return ttScore;
      }
    }
  }

  if (tbProbeLimit != 0 && pieceCount <= tbProbeLimit && board.fiftyMoveCounter == 0 && board.castlingRights == 0) {
    int success;
    const int wdl = probeWdl(board, success);
    if (success) {
      countTbHit(td);
      const int score = wdl == -2 ? ply - TB_WIN_SCORE : wdl == 2 ? TB_WIN_SCORE - ply : 2 * wdl;
      ttStore(board, scoreToTT(score, ply), MOVE_NONE, NO_EVAL, std::min(depth + 4, 127), EXACT);
      return score;
    }
  }

  PrincipalVariation childPv;
  childPv.count = 0;
  const bool inCheck = attackersTo(board, side ^ 1, board.kingSquare[side]) != 0;
  // A null move may follow the evaluation: its child's table entry can load meanwhile.
  if (!pvNode && !inCheck && depth >= 2) ttPrefetch(keyAfterNullMove(board));
  stackEntry->staticEval = NO_EVAL;
  int eval = NO_EVAL;
  bool improving = false;

  if (!inCheck) {
    if (found && entry.staticEval != NO_EVAL) {
      eval = entry.staticEval;
    } else {
      EvalWorkspace workspace;
      eval = evaluate(workspace, board);
      if (side == BLACK) eval = -eval;
      ttStore(board, NO_SCORE, MOVE_NONE, eval, -8, EVAL_ONLY);
    }
    stackEntry->staticEval = eval;
    if (ttScore != NO_SCORE) {
      if (type == UPPER_BOUND && ttScore < eval) eval = ttScore;
      else if ((type == LOWER_BOUND && ttScore > eval) || type == EXACT) eval = ttScore;
    }
    improving = ply >= 3 && (stackEntry->staticEval >= stackEntry[-2].staticEval || stackEntry[-2].staticEval == NO_EVAL);

    if (!pvNode) {
      const bool pieces = hasPieces(board, side);
      if (depth <= 6 && eval - 70 * depth >= beta && pieces) return eval;

      if (depth <= 2 && eval < alpha - 299) {
        td.qsearchRootPly = ply;
        if (depth == 1) return quiescence(board, 0, alpha, beta, threadId);
        const int r = quiescence(board, 0, alpha - 300, alpha - 299, threadId);
        if (r <= alpha - 300) return r;
      }

      if (depth >= 2 && eval >= beta && pieces) {
        const int reducedDepth = depth - (std::min(eval - beta, 384) + 32 * depth) / 128 - 3;
        const uint8_t savedEpFile = board.epFile;
        makeNullMove(board);
        stackEntry[1].counterMoveTable = nullptr;
        stackEntry[2].followUpTable = nullptr;
        const int v = -pvSearch(board, reducedDepth, -beta, -alpha, threadId, !cutNode, stackEntry + 1, childPv);
        unmakeNullMove(board, savedEpFile);
        if (v >= beta) {
          if (depth < 10) return v;
          const int r = pvSearch(board, reducedDepth, alpha, beta, threadId, false, stackEntry, childPv);
          if (r >= beta) return r;
        }
      }
    }
  }

  if (!inCheck && ttMove == MOVE_NONE) {
    int iidDepth = 0;
    if (pvNode && depth >= 6) iidDepth = depth - depth / 4 - 1;
    else if (!pvNode && depth >= 8) iidDepth = (depth - 5) / 2;
    if (iidDepth > 0) {
      pvSearch(board, iidDepth, alpha, beta, threadId, cutNode, stackEntry, childPv);
      TTEntry refreshed;
      if (ttProbe(board, refreshed)) {
        ttScore = refreshed.score;
        type = refreshed.nodeType();
        ttDepth = refreshed.depth;
        ttMove = refreshed.move;
      }
    }
  }

  // The move loop.
  MoveSelector picker;
  initPicker(picker, board, side, depth, td, stackEntry, ttMove, inCheck);
  advanceStage(picker);

  const int alpha0 = alpha;
  const int row = std::min(depth, 63);
  const bool singularAllowed = ttScore >= -2499 && ttScore <= 2499 && (type == EXACT || type == LOWER_BOUND);
  const bool firstChildCut = !pvNode && !cutNode;
  int bestScore = NO_SCORE, movesSearched = 0;
  Move bestMove = MOVE_NONE;

  // The check tests share what depends on the node only, worked out at the first of them.
  CheckInfo checkInfo;
  bool checkInfoReady = false;
  auto checks = [&](Move move) {
    if (!checkInfoReady) {
      initCheckInfo(checkInfo, board);
      checkInfoReady = true;
    }
    return givesCheck(board, checkInfo, move);
  };

  for (Move m = nextMove(picker); m != MOVE_NONE; m = nextMove(picker)) {
    const bool quietMove = !isCapture(m) && !isPromotion(m);
    // Only quiet moves need the check test before they are made; captures and
    // promotions are never pruned as quiet moves and take it for the extension.
    const bool quietCheck = quietMove && checks(m);
    const bool prunable = quietMove && !quietCheck && m != ttMove && bestScore >= -32499;
    const int reduction0 = reductionTable[row][std::clamp(movesSearched, 1, 63)];
    int predicted = std::max(0, depth - reduction0);
    if (!pvNode) predicted = std::max(0, predicted - (improving ? 0 : 1));
    else predicted += 1;

    // Once a quiet move falls to futility or to the late-move count, so does
    // every later quiet move that gives no check: the moves searched, alpha
    // and the best score can only grow, and a reduction never shrinks as the
    // moves searched grow. The picker then passes over those moves itself,
    // still counting them as picked. The check information is ready: this
    // move's check test has just used it.
    if (predicted <= 6 && prunable && !inCheck && alpha - 115 - 90 * predicted >= eval) {
      picker.passQuietsWithoutCheck = &checkInfo;
      continue;
    }

    bool lateMove = false;
    if (depth <= 12 && movesSearched > lateMoveCounts[improving][depth] + (pvNode ? depth : 0)) {
      if (prunable) {
        picker.passQuietsWithoutCheck = &checkInfo;
        continue;
      }
      lateMove = true;
    }

    // A threshold this move's exchange is known to reach, and with it every
    // lower one; an exchange test it already answers is not run again. The
    // picker returns a capture in its capture stage only once it has passed 0.
    int passedThreshold = picker.stage == STAGE_CAPTURES ? 0 : INT32_MIN;
    // The child's table entry starts loading now, while the tests below decide
    // whether the move is searched at all. The table move may not stand on
    // this board yet: its piece, if wrong, serves only this prefetch before
    // the move is checked.
    const int piece = occupiedPieceType(board, side, moveFrom(m)), to = moveTo(m);
    ttPrefetch(keyAfterMove(board, m, piece));
    if (prunable) {
      if (predicted <= 2 && stackEntry->counterMoveTable && stackEntry->followUpTable &&
          (*stackEntry->counterMoveTable)[piece][to] < 0 && (*stackEntry->followUpTable)[piece][to] < 0)
        continue;
      if (predicted <= 6) {
        if (!seeAtLeast(board, side, m, -24 * predicted * predicted)) continue;
        passedThreshold = -24 * predicted * predicted;
      }
    }
    if (!pvNode && depth <= 5 && bestScore >= -32499 && -100 * depth > passedThreshold &&
        !seeAtLeast(board, side, m, -100 * depth))
      continue;

    Board child = board;
    if (m == ttMove) {
      // A table move the generators would not produce here cannot be legal: it
      // comes from another position through a torn or colliding entry.
      const bool playable =
          isPseudoLegal(board, m) && (inCheck ? tryMove(child, m, side) : tryMoveOutOfCheck(child, m, side));
      advanceStage(picker);
      assert(!playable || isLegalMove(board, m));
      if (!playable) {
        picker.ttMove = MOVE_NONE;
        ttMove = MOVE_NONE;
        continue;
      }
    } else if (!(inCheck ? tryMove(child, m, side) : tryMoveOutOfCheck(child, m, side))) {
      continue;
    }

    countNode(td);
    ++movesSearched;

    int reduction = 0;
    if (depth > 2 && movesSearched > 1 && quietMove) {
      reduction = reduction0;
      if (m == td.killers[ply][0] || m == td.killers[ply][1]) reduction -= 1;
      if (cutNode) reduction += 1;
      reduction -= (td.history[side][piece][to] + continuationValue(stackEntry->counterMoveTable, piece, to) +
                    continuationValue(stackEntry->followUpTable, piece, to)) /
                   512;
      if (!pvNode && !improving) reduction += 1;
      if (pvNode) reduction -= 1;
      reduction = std::clamp(reduction, 0, depth - 2);
    }

    const bool check = quietMove ? quietCheck : checks(m);
    int extension = check && !lateMove && (passedThreshold >= 0 || seeAtLeast(board, side, m, 0)) ? 1 : 0;

    pushHistoryKey(td, board.zobristKey);

    if (depth > 7 && reduction == 0 && extension == 0 && m == ttMove && singularAllowed && ttDepth >= depth - 3) {
      const int singularBeta = ttScore - depth;
      bool singular = true;
      MoveList moves;
      nodeMoves(board, moves, side, inCheck);
      for (const Move x : moves) {
        if (x == m) continue;
        Board alternative = board;
        if (!tryMove(alternative, x, side)) continue;
        setContinuations(td, stackEntry, occupiedPieceType(board, side, moveFrom(x)), moveTo(x));
        const int v = -pvSearch(alternative, depth / 2 - 1, -singularBeta - 1, -singularBeta, threadId, !cutNode,
                                stackEntry + 1, childPv);
        if (v > singularBeta) {
          singular = false;
          break;
        }
      }
      if (singular) extension = 1;
    }

    setContinuations(td, stackEntry, piece, to);
    const int newDepth = depth - 1 + extension;
    int v;
    if (movesSearched == 1) {
      v = -pvSearch(child, newDepth, -beta, -alpha, threadId, firstChildCut, stackEntry + 1, childPv);
    } else {
      v = -pvSearch(child, newDepth - reduction, -alpha - 1, -alpha, threadId, true, stackEntry + 1, childPv);
      if (reduction > 0 && v > alpha)
        v = -pvSearch(child, newDepth, -alpha - 1, -alpha, threadId, !cutNode, stackEntry + 1, childPv);
      if (v > alpha && v < beta)
        v = -pvSearch(child, newDepth, -beta, -alpha, threadId, false, stackEntry + 1, childPv);
    }

    popHistoryKey(td);
    if (abortSearch.load(std::memory_order_relaxed)) return 0;

    if (v >= beta) {
      ttStore(board, scoreToTT(v, ply), m, stackEntry->staticEval, depth, LOWER_BOUND);
      if (isCapture(m)) {
        updateCaptureHistory(picker, m);
      } else {
        if (td.killers[ply][0] != m) {
          td.killers[ply][1] = td.killers[ply][0];
          td.killers[ply][0] = m;
        }
        updateQuietHistory(picker, m);
      }
      setLine(pv, m, childPv);
      return v;
    }
    if (v > bestScore) {
      bestScore = v;
      if (v > alpha) {
        setLine(pv, m, childPv);
        bestMove = m;
        alpha = v;
      }
    }
  }

  if (bestScore == NO_SCORE && movesSearched == 0) return inCheck ? ply - MATE_SCORE : 0;
  if (alpha > alpha0) {
    ttStore(board, scoreToTT(alpha, ply), bestMove, stackEntry->staticEval, depth, EXACT);
    if (isCapture(bestMove)) updateCaptureHistory(picker, bestMove);
    else updateQuietHistory(picker, bestMove);
    return bestScore;
  }
  ttStore(board, scoreToTT(bestScore, ply), !pvNode && ttMove != MOVE_NONE ? ttMove : MOVE_NONE, stackEntry->staticEval,
          depth, UPPER_BOUND);
  return bestScore;
}
