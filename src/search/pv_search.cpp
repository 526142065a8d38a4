// pvSearch: the recursive principal-variation alpha-beta search of one node
// below the root, fail-soft and in negamax form. The node entry handles draws,
// mate distance, the table and tablebase probes, the static evaluation and the
// pruning tried before any move; the move loop prunes, extends and reduces
// moves and stores the node's result.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <optional>

#include "board/attacks.h"
#include "board/bitops.h"
#include "movegen/checks.h"
#include "movegen/movegen.h"
#include "movegen/see.h"
#include "search/history.h"
#include "search/move_picker.h"
#include "search/node_shared.h"
#include "search/pv_search.h"
#include "search/quiescence.h"
#include "search/reductions.h"
#include "search/search.h"
#include "search/search_params.h"
#include "search/stop_signals.h"
#include "search/tt.h"
#include "tablebase/tablebase.h"

namespace {

// The search window of a node.
struct Window {
  int alpha, beta;
};

// What the steps of one node share.
struct Node {
  Node(SearchThreadData& thread, Board& position, SearchStackEntry* entry, PrincipalVariation& line,
       PrincipalVariation& childLine, int remainingDepth, Window window, bool expectedCut)
      : board(position),
        td(thread),
        stackEntry(entry),
        pv(line),
        childPv(childLine),
        depth(remainingDepth),
        ply(entry->ply),
        side(position.sideToMove),
        cutNode(expectedCut),
        alpha(window.alpha),
        beta(window.beta) {}

  Board& board;
  SearchThreadData& td;
  SearchStackEntry* const stackEntry;
  PrincipalVariation& pv;
  // The children's line, left uninitialised by pvSearch: zeroing its 258
  // bytes at every node cost more than the node ever reads of it.
  PrincipalVariation& childPv;
  const int depth, ply, side;
  const bool cutNode;
  int alpha, beta;
  bool pvNode = false, inCheck = false, improving = false;
  int eval = NO_EVAL;  // the static evaluation, refined by the table's bound
  // What the table knows of the node.
  bool found = false;
  TTEntry entry{};
  int ttScore = NO_SCORE, ttDepth = 0, ttType = EVAL_ONLY;
  Move ttMove = MOVE_NONE;
};

inline bool hasPieces(const Board& board, int colour) {
  const Bitboard* p = board.pieces[colour];
  return (p[KNIGHT] | p[BISHOP] | p[ROOK] | p[QUEEN]) != 0;
}

inline void setContinuations(SearchThreadData& td, SearchStackEntry* stackEntry, int piece, int to) {
  stackEntry[1].counterMoveTable = &td.counterMoveHistory[piece][to];
  stackEntry[2].followUpTable = &td.followUpHistory[piece][to];
}

inline int continuationValue(const ContinuationTable* table, int piece, int to) {
  return table ? (*table)[piece][to] : 0;
}

// Draws by the rules, and the window narrowed to the mate distance: the
// node's score when either decides it.
std::optional<int> drawOrMateDistance(Node& n, int pieceCount) {
  // The fifty-move rule draws, unless the move that reached a hundred
  // half-moves mated: checkmate comes first. Only a side in check can be mated.
  if (n.board.fiftyMoveCounter >= FIFTY_MOVE_LIMIT)
    return inCheck(n.board, n.side) && legalMoves(n.board, n.side).empty() ? n.ply - MATE_SCORE : 0;
  if (isTrivialDraw(n.board, pieceCount) || isRepetition(n.td, n.board)) return 0;

  // Mate distance: no line from here can mate sooner than a mate already found.
  const int mate = MATE_SCORE - n.ply;
  if (n.beta > mate) {
    if (n.alpha >= mate) return n.alpha;
    n.alpha = std::max(n.alpha, -mate);
    n.beta = mate;
  } else if (n.alpha < -mate) {
    if (-mate >= n.beta) return n.beta;
    n.alpha = -mate;
  }
  return std::nullopt;
}

// The table and the tablebases: the node's score when they decide it.
std::optional<int> tableDecides(Node& n, int pieceCount) {
  if (searchUnwinds(n.td)) return 0;

  prefetchPawnEntryOf(n.td, n.board);
  n.found = ttProbe(n.board, n.entry);
  if (n.found) {
    n.ttScore = n.entry.score;
    n.ttMove = n.entry.move;
    n.ttDepth = n.entry.depth;
    n.ttType = n.entry.nodeType();
    if (n.ttType == EXACT && n.ttMove == MOVE_NONE) countTbHit(n.td);  // only tablebase results look like this
    if (n.ttScore != NO_SCORE) {
      n.ttScore = scoreFromTT(n.ttScore, n.ply);
      // Table cut-off: outside PV nodes, a deep enough bound decides the node.
      if (!n.pvNode && n.ttDepth >= n.depth && tableBoundCuts(n.ttType, n.ttScore, n.alpha, n.beta)) return n.ttScore;
    }
  }

  // Tablebases: exact once a capture or pawn move has just been made and no
  // castling right is left, which the tables do not know.
  if (tbProbeLimit != 0 && pieceCount <= tbProbeLimit && n.depth >= syzygyProbeDepth && n.board.fiftyMoveCounter == 0 &&
      n.board.castlingRights == 0) {
    ProbeOutcome success;
    const int wdl = countedWdl(probeWdl(n.board, success));
    if (success) {
      countTbHit(n.td);
      const int score = wdl == WDL_LOSS ? n.ply - TB_WIN_SCORE : wdl == WDL_WIN ? TB_WIN_SCORE - n.ply : 2 * wdl;
      ttStore(n.board, scoreToTT(score, n.ply), MOVE_NONE, NO_EVAL,
              std::min(n.depth + TABLEBASE_DEPTH_BONUS, MAX_DEPTH), EXACT);
      return score;
    }
  }
  return std::nullopt;
}

// The pruning tried before any move, outside PV nodes and check: the node's
// score when it cuts the node.
std::optional<int> prunedBeforeMoves(Node& n) {
  const bool pieces = hasPieces(n.board, n.side);

  // Reverse futility: far enough above beta, a shallow node will not fall below it.
  if (n.depth <= REVERSE_FUTILITY_DEPTH && n.eval - REVERSE_FUTILITY_MARGIN * n.depth >= n.beta && pieces)
    return n.eval;

  // Razoring: far below alpha, a shallow node is left to the quiescence search;
  // at depth 2 only when the quiescence search confirms it stays below.
  if (n.depth <= RAZOR_DEPTH && n.eval <= n.alpha - RAZOR_MARGIN) {
    if (n.depth == 1) return quiescence(n.td, n.board, n.ply, 0, n.alpha, n.beta);
    const int r = quiescence(n.td, n.board, n.ply, 0, n.alpha - RAZOR_MARGIN, n.alpha - RAZOR_MARGIN + 1);
    if (r <= n.alpha - RAZOR_MARGIN) return r;
  }

  // Null move: if passing still beats beta, a real move would too. Without
  // pieces the side to move may be in zugzwang, where passing would be best.
  if (n.depth >= NULL_MOVE_DEPTH && n.eval >= n.beta && pieces) {
    const int reducedDepth =
        n.depth -
        (std::min(n.eval - n.beta, NULL_MOVE_LEAD_CAP) + NULL_MOVE_DEPTH_WEIGHT * n.depth) / NULL_MOVE_DIVISOR -
        NULL_MOVE_BASE_REDUCTION;
    const uint8_t savedEpFile = n.board.epFile;
    makeNullMove(n.board);
    notePly(n.td, n.ply + 1, n.board);
    n.stackEntry[1].counterMoveTable = nullptr;
    n.stackEntry[2].followUpTable = nullptr;
    const int v = -pvSearch(n.td, n.board, reducedDepth, -n.beta, -n.alpha, !n.cutNode, n.stackEntry + 1, n.childPv);
    unmakeNullMove(n.board, savedEpFile);
    if (v >= n.beta) {
      // Shallow zugzwangs cost little, so only deep cut-offs pay for a
      // verification search of the node itself.
      if (n.depth < NULL_MOVE_VERIFY_DEPTH) return v;
      const int r = pvSearch(n.td, n.board, reducedDepth, n.alpha, n.beta, false, n.stackEntry, n.childPv);
      if (r >= n.beta) return r;
    }
  }
  return std::nullopt;
}

// The static evaluation, refined by the table's bound, and whether the side
// to move is doing better than two plies ago.
void evaluateNode(Node& n) {
  const int eval = tableOrFreshEval(n.td, n.board, n.ply, n.found ? &n.entry : nullptr, true);
  n.stackEntry->staticEval = eval;
  n.eval = n.ttScore != NO_SCORE ? refinedEval(eval, n.ttScore, n.ttType) : eval;
  n.improving =
      n.ply >= 3 && (n.stackEntry->staticEval >= n.stackEntry[-2].staticEval || n.stackEntry[-2].staticEval == NO_EVAL);
}

// Internal iterative deepening: a deep node without a table move searches
// itself shallower first, so that the move loop starts with a good move.
void deepenForATableMove(Node& n) {
  int iidDepth = 0;
  if (n.pvNode && n.depth >= IID_PV_DEPTH)
    iidDepth = n.depth - n.depth / 4 - 1;
  else if (!n.pvNode && n.depth >= IID_NON_PV_DEPTH)
    iidDepth = (n.depth - IID_NON_PV_OFFSET) / 2;
  if (iidDepth <= 0) return;
  pvSearch(n.td, n.board, iidDepth, n.alpha, n.beta, n.cutNode, n.stackEntry, n.childPv);
  TTEntry refreshed;
  if (ttProbe(n.board, refreshed)) {
    // Converted from the table's mate distance to this node's, as at the first probe.
    n.ttScore = refreshed.score != NO_SCORE ? scoreFromTT(refreshed.score, n.ply) : NO_SCORE;
    n.ttType = refreshed.nodeType();
    n.ttDepth = refreshed.depth;
    n.ttMove = refreshed.move;
  }
}

// Singular extension: the table move is extended when every other move,
// searched at half depth, stays below the table's score less a margin.
bool isSingular(Node& n, Move ttMove) {
  const int singularBeta = n.ttScore - SINGULAR_MARGIN * n.depth;
  MoveList moves;
  nodeMoves(n.board, moves, n.side, n.inCheck);
  for (const Move x : moves) {
    if (x == ttMove) continue;
    Board alternative = n.board;
    if (!tryMove(alternative, x, n.side)) continue;
    notePly(n.td, n.ply + 1, alternative);
    setContinuations(n.td, n.stackEntry, occupiedPieceType(n.board, n.side, moveFrom(x)), moveTo(x));
    const int v = -pvSearch(n.td, alternative, n.depth / 2 - 1, -singularBeta - 1, -singularBeta, !n.cutNode,
                            n.stackEntry + 1, n.childPv);
    if (v > singularBeta) return false;
  }
  return true;
}

// The move loop's state, across its moves.
struct MoveLoop {
  MoveSelector picker;
  Move ttMove;  // cleared when the table move turns out not to be playable
  int row;      // of the reduction table
  bool singularAllowed, firstChildCut;
  int bestScore = NO_SCORE, movesSearched = 0;
  Move bestMove = MOVE_NONE;
  // The check tests share what depends on the node only, worked out at the first of them.
  CheckInfo checkInfo;
  bool checkInfoReady = false;

  bool checks(const Board& board, Move move) {
    if (!checkInfoReady) {
      initCheckInfo(checkInfo, board);
      checkInfoReady = true;
    }
    return givesCheck(board, checkInfo, move);
  }
};

// What the loop knows of one move before it is made, worked out by moveFacts
// alone; the pruning, extension and reduction of the move only read it.
struct MoveFacts {
  bool quiet = false;       // neither a capture nor a promotion
  bool quietCheck = false;  // a quiet move that gives check
  bool killer = false;
  // Quiet, without check, not the table move, and a line that escapes being
  // mated already found: a move the quiet-move pruning may drop.
  bool prunable = false;
  bool late = false;  // beyond the late-move count
  int piece = 0, to = 0;
  int baseReduction = 0;   // the reduction table's value for this move
  int predictedDepth = 0;  // the depth the move would be searched at after its reduction
  // Quiet moves only: the continuation histories after the two previous
  // moves, and those two with the move's own history.
  int counterMoveHistory = 0, followUpHistory = 0, history = 0;
  // A threshold this move's exchange is known to reach, and with it every
  // lower one; an exchange test it already answers is not run again.
  int passedThreshold = INT32_MIN;
};

// The facts of move m at the loop's current state.
MoveFacts moveFacts(const Node& n, MoveLoop& loop, Move m) {
  MoveFacts f{};
  const int depth = n.depth;
  f.quiet = !isCapture(m) && !isPromotion(m);
  // Only quiet moves need the check test before they are made; captures and
  // promotions are never pruned as quiet moves and take it for the extension.
  f.quietCheck = f.quiet && loop.checks(n.board, m);
  f.killer = m == n.td.killers[n.ply][0] || m == n.td.killers[n.ply][1];
  f.prunable = f.quiet && !f.quietCheck && m != loop.ttMove && loop.bestScore > -MATE_BOUND;
  f.late = depth <= LATE_MOVE_DEPTH && loop.movesSearched > lateMoveCounts[n.improving][depth] + (n.pvNode ? depth : 0);
  // The table move may not stand on this board yet: what is read with its
  // piece, if wrong, serves only the prefetch, as such a move is dropped
  // once it is checked.
  f.piece = occupiedPieceType(n.board, n.side, moveFrom(m));
  f.to = moveTo(m);
  f.baseReduction = reductionTable[loop.row][std::clamp(loop.movesSearched, 1, REDUCTION_TABLE_SIZE - 1)];
  f.predictedDepth = std::max(0, depth - f.baseReduction);
  if (!n.pvNode)
    f.predictedDepth = std::max(0, f.predictedDepth - (n.improving ? 0 : 1));
  else
    f.predictedDepth += 1;
  if (f.quiet) {
    f.counterMoveHistory = continuationValue(n.stackEntry->counterMoveTable, f.piece, f.to);
    f.followUpHistory = continuationValue(n.stackEntry->followUpTable, f.piece, f.to);
    f.history = n.td.history[n.side][f.piece][f.to] + f.counterMoveHistory + f.followUpHistory;
  }
  // The picker returns a capture in its capture stage only once it has passed 0.
  f.passedThreshold = loop.picker.stage == STAGE_CAPTURES ? 0 : INT32_MIN;
  return f;
}

// The pruning of one move before it is made: true when it is not searched.
// passedThreshold starts as the move's fact and rises with an exchange test
// the pruning runs.
bool prunedMove(Node& n, MoveLoop& loop, Move m, const MoveFacts& f, int& passedThreshold) {
  const Board& board = n.board;
  const int depth = n.depth;
  const int predicted = f.predictedDepth;

  // Futility: a quiet move that cannot lift the evaluation to alpha.
  // Once a quiet move falls to futility or to the late-move count, so does
  // every later quiet move that gives no check: the moves searched, alpha
  // and the best score can only grow, and a reduction never shrinks as the
  // moves searched grow. The picker then passes over those moves itself,
  // still counting them as picked. The check information is ready: this
  // move's check test has just used it.
  if (predicted <= FUTILITY_DEPTH && f.prunable && !n.inCheck &&
      n.alpha - FUTILITY_BASE - FUTILITY_MARGIN * predicted >= n.eval) {
    loop.picker.passQuietsWithoutCheck = &loop.checkInfo;
    return true;
  }

  // Late-move pruning: beyond the late-move count quiet moves rarely matter.
  if (f.late && f.prunable) {
    loop.picker.passQuietsWithoutCheck = &loop.checkInfo;
    return true;
  }

  // The child's table entry starts loading now, while the tests below decide
  // whether the move is searched at all.
  ttPrefetch(keyAfterMove(board, m, f.piece));
  if (f.prunable) {
    // History pruning: a shallow quiet move that failed after both previous moves.
    if (predicted <= HISTORY_PRUNING_DEPTH && f.counterMoveHistory < 0 && f.followUpHistory < 0) return true;
    // Exchange pruning of quiet moves: one that loses material at a shallow depth.
    if (predicted <= QUIET_EXCHANGE_DEPTH) {
      const int threshold = -QUIET_EXCHANGE_MARGIN * predicted * predicted;
      if (!seeAtLeast(board, n.side, m, threshold)) return true;
      passedThreshold = threshold;
    }
  }
  // Exchange pruning of every move at shallow non-PV nodes.
  const int noisyThreshold = -NOISY_EXCHANGE_MARGIN * depth;
  return !n.pvNode && depth <= NOISY_EXCHANGE_DEPTH && loop.bestScore > -MATE_BOUND &&
         noisyThreshold > passedThreshold && !seeAtLeast(board, n.side, m, noisyThreshold);
}

// The late-move reduction of a quiet move: the table's value, less for
// killers, good history and PV nodes; more at expected cut nodes and when
// the side is not improving. Never below zero nor into the quiescence search.
int quietReduction(const Node& n, const MoveFacts& f) {
  int reduction = f.baseReduction;
  if (f.killer) reduction -= 1;
  if (n.cutNode) reduction += 1;
  reduction -= f.history / REDUCTION_HISTORY_DIVISOR;
  if (!n.pvNode && !n.improving) reduction += 1;
  if (n.pvNode) reduction -= 1;
  return std::clamp(reduction, 0, n.depth - 2);
}

// Makes m on child: false when it is not legal. A table move the generators
// would not produce here cannot be legal: it comes from another position
// through a torn or colliding entry.
bool madeLegally(Node& n, MoveLoop& loop, Move m, Board& child) {
  child = n.board;
  if (m != loop.ttMove) return n.inCheck ? tryMove(child, m, n.side) : tryMoveOutOfCheck(child, m, n.side);
  const bool playable =
      isPseudoLegal(n.board, m) && (n.inCheck ? tryMove(child, m, n.side) : tryMoveOutOfCheck(child, m, n.side));
  advanceStage(loop.picker);
  assert(!playable || isLegalMove(n.board, m));
  if (!playable) {
    loop.picker.ttMove = MOVE_NONE;
    loop.ttMove = MOVE_NONE;
  }
  return playable;
}

// The search of one made move: its reduction and extensions, then the
// principal-variation search of the child. exchangeHolds: the move is known
// not to lose material in the exchange on its square.
int searchChild(Node& n, MoveLoop& loop, Move m, const MoveFacts& f, bool exchangeHolds, Board& child) {
  SearchThreadData& td = n.td;
  const int depth = n.depth;
  const int reduction = depth >= REDUCTION_DEPTH && loop.movesSearched > 1 && f.quiet ? quietReduction(n, f) : 0;

  // Check extension, for checks that do not lose material, unless late.
  const bool check = f.quiet ? f.quietCheck : loop.checks(n.board, m);
  int extension = checkExtension(n.board, n.side, m, check && !f.late, exchangeHolds);

  pushHistoryKey(td, n.board.zobristKey);
  if (depth >= SINGULAR_DEPTH && reduction == 0 && extension == 0 && m == loop.ttMove && loop.singularAllowed &&
      n.ttDepth >= depth - SINGULAR_TABLE_DEPTH_MARGIN && isSingular(n, m))
    extension = 1;

  setContinuations(td, n.stackEntry, f.piece, f.to);
  const int v = searchMadeMove(td, child, depth - 1 + extension, reduction, n.alpha, n.beta, loop.movesSearched == 1,
                               loop.firstChildCut, !n.cutNode, n.stackEntry + 1, n.childPv);
  popHistoryKey(td);
  return v;
}

// The move loop: every move in the picker's order, pruned, extended or
// reduced, then searched; the node's result goes to the table.
int searchMoves(Node& n) {
  Board& board = n.board;
  const int depth = n.depth;
  MoveLoop loop;
  loop.ttMove = n.ttMove;
  initPicker(loop.picker, board, n.side, depth, n.td, n.stackEntry, loop.ttMove, n.inCheck);
  advanceStage(loop.picker);
  loop.row = std::min(depth, REDUCTION_TABLE_SIZE - 1);
  loop.singularAllowed =
      n.ttScore >= -DECISIVE_SCORE && n.ttScore <= DECISIVE_SCORE && (n.ttType == EXACT || n.ttType == LOWER_BOUND);
  loop.firstChildCut = !n.pvNode && !n.cutNode;
  const int alpha0 = n.alpha;

  for (Move m = nextMove(loop.picker); m != MOVE_NONE; m = nextMove(loop.picker)) {
    const MoveFacts f = moveFacts(n, loop, m);
    int passedThreshold = f.passedThreshold;
    if (prunedMove(n, loop, m, f, passedThreshold)) continue;
    Board child;
    if (!madeLegally(n, loop, m, child)) continue;
    notePly(n.td, n.ply + 1, child);
    countNode(n.td);
    ++loop.movesSearched;
    const int v = searchChild(n, loop, m, f, passedThreshold >= 0, child);
    if (searchUnwinds(n.td)) return 0;

    if (v >= n.beta) {
      ttStore(board, scoreToTT(v, n.ply), m, n.stackEntry->staticEval, depth, LOWER_BOUND);
      if (isCapture(m)) {
        updateCaptureHistory(loop.picker, m);
      } else {
        updateKillers(n.td, n.ply, m);
        updateQuietHistory(loop.picker, m);
      }
      setLine(n.pv, m, n.childPv);
      return v;
    }
    if (v > loop.bestScore) {
      loop.bestScore = v;
      if (v > n.alpha) {
        setLine(n.pv, m, n.childPv);
        loop.bestMove = m;
        n.alpha = v;
      }
    }
  }

  // No legal move: mate or stalemate.
  if (loop.bestScore == NO_SCORE && loop.movesSearched == 0) return n.inCheck ? n.ply - MATE_SCORE : 0;
  if (n.alpha > alpha0) {
    ttStore(board, scoreToTT(n.alpha, n.ply), loop.bestMove, n.stackEntry->staticEval, depth, EXACT);
    if (isCapture(loop.bestMove))
      updateCaptureHistory(loop.picker, loop.bestMove);
    else
      updateQuietHistory(loop.picker, loop.bestMove);
    return loop.bestScore;
  }
  ttStore(board, scoreToTT(loop.bestScore, n.ply), !n.pvNode && loop.ttMove != MOVE_NONE ? loop.ttMove : MOVE_NONE,
          n.stackEntry->staticEval, depth, UPPER_BOUND);
  return loop.bestScore;
}

}  // namespace

int pvSearch(SearchThreadData& td, Board& board, int depth, int alpha, int beta, bool cutNode,
             SearchStackEntry* stackEntry, PrincipalVariation& pv) {
  const int ply = stackEntry->ply;
  pv.count = 0;

  // The horizon: the quiescence search resolves the captures.
  if (depth <= 0 || ply >= MAX_DEPTH) {
    if (ply > td.selDepth.load(std::memory_order_relaxed)) td.selDepth.store(ply, std::memory_order_relaxed);
    return quiescence(td, board, ply, 0, alpha, beta);
  }

  PrincipalVariation childPv;  // every search of a child sets its count first
  childPv.count = 0;
  Node n(td, board, stackEntry, pv, childPv, depth, Window{alpha, beta}, cutNode);
  const int pieceCount = popCount(allPieces(board));
  if (const std::optional<int> score = drawOrMateDistance(n, pieceCount)) return *score;
  // PV or not by the window the mate distance has left.
  n.pvNode = n.beta - n.alpha != 1;
  if (const std::optional<int> score = tableDecides(n, pieceCount)) return *score;

  n.inCheck = attackersTo(board, n.side ^ 1, board.kingSquare[n.side]) != 0;
  // A null move may follow the evaluation: its child's table entry can load meanwhile.
  if (!n.pvNode && !n.inCheck && depth >= NULL_MOVE_DEPTH) ttPrefetch(keyAfterNullMove(board));
  stackEntry->staticEval = NO_EVAL;
  if (!n.inCheck) {
    evaluateNode(n);
    if (!n.pvNode)
      if (const std::optional<int> score = prunedBeforeMoves(n)) return *score;
  }
  if (!n.inCheck && n.ttMove == MOVE_NONE) deepenForATableMove(n);
  return searchMoves(n);
}
