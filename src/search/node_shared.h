// What the main, quiescence and root searches share at a node: the draws
// recognised before any search, the table's cut-off and evaluation, and the
// principal variation built from a child's.
#pragma once

#include "board/board.h"
#include "eval/pawn_cache.h"
#include "movegen/see.h"
#include "search/pv_search.h"
#include "search/search.h"
#include "search/tt.h"

// Whether the game history or the search path makes the node a draw by repetition.
bool isRepetition(const SearchThreadData& td, const Board& board);

// Bare kings, or a king and one minor piece against a bare king: no one can mate.
inline bool isTrivialDraw(const Board& board, int pieceCount) {
  return pieceCount == 2 || (pieceCount == 3 && (board.pieces[WHITE][KNIGHT] | board.pieces[BLACK][KNIGHT] |
                                                 board.pieces[WHITE][BISHOP] | board.pieces[BLACK][BISHOP]));
}

// Whether a table entry of that type and score decides a node with the window (alpha, beta).
inline bool tableBoundCuts(int type, int ttScore, int alpha, int beta) {
  return (type == UPPER_BOUND && alpha >= ttScore) || (type == LOWER_BOUND && ttScore >= beta) || type == EXACT;
}

// The static evaluation from the side to move's point of view: the table
// entry's when it holds one, else a fresh one (the classical evaluation from
// the thread's caches, or the network's at the search path's ply), stored in
// the table as an evaluation-only entry when store is set.
int tableOrFreshEval(SearchThreadData& td, const Board& board, int ply, const TTEntry* entry, bool store);

// Tells the network's accumulators of the position the search has made at
// ply, by a move or a null move from the one at ply - 1.
inline void notePly(SearchThreadData& td, int ply, const Board& board) {
  if (useNnue) notePosition(td.accumulators, ply, board);
}

// Starts loading the pawn entry the node's evaluation will read: a node the
// table does not know evaluates right after its probe, and the two loads then
// wait together.
inline void prefetchPawnEntryOf(const SearchThreadData& td, const Board& board) {
  prefetchPawnEntry(td.evalCaches.pawns, board.pieces[WHITE][PAWN], board.pieces[BLACK][PAWN]);
}

// The evaluation replaced by the table's score where the table's bound says
// the score is the better estimate.
inline int refinedEval(int eval, int ttScore, int type) {
  if (type == UPPER_BOUND && ttScore < eval) return ttScore;
  if ((type == LOWER_BOUND && ttScore > eval) || type == EXACT) return ttScore;
  return eval;
}

// pv = move followed by the child's line.
inline void setLine(PrincipalVariation& pv, Move move, const PrincipalVariation& child) {
  pv.moves[0] = move;
  const int count = child.count < MAX_PLY - 1 ? child.count : MAX_PLY - 1;
  for (int i = 0; i < count; ++i) pv.moves[i + 1] = child.moves[i];
  pv.count = count + 1;
}

// The check extension of a move: one ply for a check that does not lose
// material. nonLosing: already known to lose nothing, so the exchange test
// is not run again.
inline int checkExtension(const Board& board, int side, Move move, bool check, bool nonLosing) {
  return check && (nonLosing || seeAtLeast(board, side, move, 0)) ? 1 : 0;
}

// The principal-variation search of a made move: the first one with the full
// window; the others with a null window, reduced first, then at full depth,
// then with the full window when they land inside it. firstCut and
// reSearchCut: whether the first move's search and the full-depth re-search
// expect a cut.
inline int searchMadeMove(SearchThreadData& td, Board& child, int newDepth, int reduction, int alpha, int beta,
                          bool first, bool firstCut, bool reSearchCut, SearchStackEntry* next,
                          PrincipalVariation& childPv) {
  if (first) return -pvSearch(td, child, newDepth, -beta, -alpha, firstCut, next, childPv);
  int v = -pvSearch(td, child, newDepth - reduction, -alpha - 1, -alpha, true, next, childPv);
  if (reduction > 0 && v > alpha) v = -pvSearch(td, child, newDepth, -alpha - 1, -alpha, reSearchCut, next, childPv);
  if (v > alpha && v < beta) v = -pvSearch(td, child, newDepth, -beta, -alpha, false, next, childPv);
  return v;
}
