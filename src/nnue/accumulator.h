// The network's accumulators and its evaluation. An accumulator holds, per
// perspective (White's, Black's), the feature bias plus the feature weights of
// every piece on the board: H 16-bit values each, kept current from move to
// move by adding and removing the few features a move changes.
#pragma once

#include <cstdint>
#include <memory>

#include "board/board.h"
#include "nnue/network.h"

// The pieces an accumulator was built for: what a move changes is read off
// two of these, whatever the move was (castling of any kind, en passant,
// promotion).
struct PieceSets {
  Bitboard pieces[2][6];
};

inline void copyPieceSets(PieceSets& sets, const Board& board) {
  for (int c = 0; c < 2; ++c)
    for (int t = 0; t < 6; ++t) sets.pieces[c][t] = board.pieces[c][t];
}
inline bool samePieceSets(const PieceSets& sets, const Board& board) {
  Bitboard differ = 0;
  for (int c = 0; c < 2; ++c)
    for (int t = 0; t < 6; ++t) differ |= sets.pieces[c][t] ^ board.pieces[c][t];
  return differ == 0;
}

// values[perspective * H .. + H): 64-byte aligned.
void refreshAccumulator(const Network& net, const PieceSets& sets, int16_t* values);
// to's values from from's: the features that differ, added and removed.
void updateAccumulator(const Network& net, const PieceSets& from, const int16_t* fromValues, const PieceSets& to,
                       int16_t* toValues);

// The output in centipawns for the side to move, from the accumulator of a
// position with pieceCount pieces, kings included.
int32_t evaluateAccumulator(const Network& net, const int16_t* values, int sideToMove, int pieceCount);

// The same output by plain loops from a full refresh: the definition the
// incremental evaluation is checked against. The portable or AVX2 layer is
// not used.
int32_t referenceEvaluate(const Network& net, const Board& board);

// Centipawns for the side to move into evaluation units (a pawn is 128),
// kept clear of the tablebase and mate scores.
inline int networkScoreToUnits(int32_t cp) {
  constexpr int LIMIT = TB_WIN_SCORE - 2 * 128 - 1;  // below every tablebase score
  const int64_t v = int64_t(cp) * 128 / 100;
  return int(v > LIMIT ? LIMIT : v < -LIMIT ? -LIMIT : v);
}

// One search thread's accumulators, one per ply of the search path. Before
// the search evaluates at a ply, the position made there is noted with
// notePosition; evaluating brings the accumulator up to date from the
// nearest ply below that is, refreshing only where none is.
struct AccumulatorStack {
  static constexpr int SIZE = 256;  // plies; deeper positions are refreshed in a scratch entry
  const Network* network = nullptr;
  uint32_t hidden = 0;
  std::unique_ptr<int16_t[], AlignedFree> storage;  // (SIZE + 1) entries of 2H values
  PieceSets sets[SIZE + 1];
  bool current[SIZE + 1] = {};  // whether the values match sets

  int16_t* values(int ply) { return storage.get() + size_t(ply) * 2 * hidden; }
};

// Readies the stack for a search with the current network from the root
// position: storage for its width, every entry out of date, root at ply 0.
void prepareAccumulatorStack(AccumulatorStack& stack, const Board& root);

// The position at ply (made by a move or a null move from the one at ply - 1).
inline void notePosition(AccumulatorStack& stack, int ply, const Board& board) {
  if (ply >= AccumulatorStack::SIZE) return;
  copyPieceSets(stack.sets[ply], board);
  stack.current[ply] = false;
}

// The network's evaluation of board, which is the search's position at ply,
// in evaluation units for the side to move. A position that was not noted is
// still evaluated exactly, only more slowly.
int evaluateAtPly(AccumulatorStack& stack, int ply, const Board& board);
