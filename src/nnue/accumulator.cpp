/*
 * Scores a position with the network from 16-bit accumulators, White's half first and Black's
 * after it. evaluateAtPly looks down the stack for the nearest entry whose values are current,
 * steps them up to the wanted ply with updateAccumulator, and has refreshAccumulator sum from the
 * bias where there is none. evaluateAccumulator then turns the two halves into centipawns. An
 * entry's values may be used only while its current flag is set, which means they match the piece
 * sets stored beside them.
 */
#include "nnue/accumulator.h"

#include "board/bitops.h"
#include "nnue/simd.h"

namespace {

// More changed features than this are cheaper refreshed.
constexpr int MAX_UPDATE_FEATURES = 24;

// Collects the rows of pieces of colour c, type t, on the squares of set,
// as seen from each perspective.
inline void collect(const Network& net, int c, int t, Bitboard set, const int16_t** rows, int& count) {
  // Each pass clears the lowest set bit, so an empty set adds nothing. count is in features, and
  // rows needs two slots for each.
  for (; set; set &= set - 1) {
    const int square = lowestSquare(set);
    rows[count * 2] = net.featureRow(featureIndex(WHITE, c, t, square));
    rows[count * 2 + 1] = net.featureRow(featureIndex(BLACK, c, t, square));
    ++count;
  }
}

// Splits interleaved (white, black) rows into the two perspectives' lists.
inline void split(const int16_t* const* rows, int count, const int16_t** white, const int16_t** black) {
  for (int i = 0; i < count; ++i) {
    white[i] = rows[2 * i];
    black[i] = rows[2 * i + 1];
  }
}

}  // namespace

void refreshAccumulator(const Network& net, const PieceSets& sets, int16_t* values) {
  const int h = int(net.hidden);
  // An empty network has width 0 and no rows to add.
  if (h == 0) return;
  const int16_t* rows[2 * 64];
  int count = 0;
  for (int c = 0; c < 2; ++c)
    for (int t = 0; t < 6; ++t) collect(net, c, t, sets.pieces[c][t], rows, count);
  const int16_t* white[64];
  const int16_t* black[64];
  split(rows, count, white, black);
  nnue_simd::addSub(values, net.featureBias, white, count, nullptr, 0, h);
  nnue_simd::addSub(values + h, net.featureBias, black, count, nullptr, 0, h);
}

void updateAccumulator(const Network& net, const PieceSets& from, const int16_t* fromValues, const PieceSets& to,
                       int16_t* toValues) {
  const int h = int(net.hidden);
  if (h == 0) return;
  const int16_t* addedRows[2 * 64];
  const int16_t* removedRows[2 * 64];
  int added = 0, removed = 0;
  for (int c = 0; c < 2; ++c)
    for (int t = 0; t < 6; ++t) {
      const Bitboard before = from.pieces[c][t], after = to.pieces[c][t];
      if (before == after) continue;
      // A pawn going e2-e4 adds its e4 row and removes its e2 row; if it captures, the victim's
      // row is removed under the other colour. A null move changes no set, and addSub then just
      // copies the values.
      collect(net, c, t, after & ~before, addedRows, added);
      collect(net, c, t, before & ~after, removedRows, removed);
    }
  // The refresh reads only the target sets, so it needs nothing from fromValues.
  if (added + removed > MAX_UPDATE_FEATURES) return refreshAccumulator(net, to, toValues);
  const int16_t* addWhite[64];
  const int16_t* addBlack[64];
  const int16_t* removeWhite[64];
  const int16_t* removeBlack[64];
  split(addedRows, added, addWhite, addBlack);
  split(removedRows, removed, removeWhite, removeBlack);
  nnue_simd::addSub(toValues, fromValues, addWhite, added, removeWhite, removed, h);
  nnue_simd::addSub(toValues + h, fromValues + h, addBlack, added, removeBlack, removed, h);
}

int32_t evaluateAccumulator(const Network& net, const int16_t* values, int sideToMove, int pieceCount) {
  const int h = int(net.hidden);
  const int bucket = outputBucket(pieceCount, net.outputBuckets);
  const int16_t* weights = net.bucketWeights(bucket);
  int32_t sum = 0;
  if (h > 0) {
    // A bucket's first h weights belong to the side to move, so the halves swap with the turn
    // while the accumulator stays as it is. Unsigned addition lets the total wrap modulo 2^32
    // without signed overflow.
    const uint32_t us = uint32_t(nnue_simd::screluDot(values + sideToMove * h, weights, h));
    const uint32_t them = uint32_t(nnue_simd::screluDot(values + (sideToMove ^ 1) * h, weights + h, h));
    sum = int32_t(us + them);
  }
  // The sum carries QA twice and QB once; dividing by QA first brings it to the bias's scale. With
  // a zero bias, a sum of 4161600 becomes 16320, then 16320 * 400 / 16320 = 400 centipawns.
  return int32_t((int64_t(sum / NETWORK_QA) + net.outputBias[bucket]) * NETWORK_EVAL_SCALE / (NETWORK_QA * NETWORK_QB));
}

int32_t referenceEvaluate(const Network& net, const Board& board) {
  const int h = int(net.hidden);
  const int stm = board.sideToMove;
  const int bucket = outputBucket(popCount(allPieces(board)), net.outputBuckets);
  int64_t sum = 0;
  for (int perspective = 0; perspective < 2; ++perspective) {
    const int16_t* weights = net.bucketWeights(bucket) + (perspective == stm ? 0 : h);
    for (int i = 0; i < h; ++i) {
      int acc = net.featureBias[i];
      for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 6; ++t)
          for (Bitboard set = board.pieces[c][t]; set; set &= set - 1)
            acc += net.featureRow(featureIndex(perspective, c, t, lowestSquare(set)))[i];
      // Wrapping once after summing in int gives the same value as wrapping at every row.
      const int16_t wrapped = int16_t(acc);  // the accumulator is 16 bits wide
      const int clipped = wrapped < 0 ? 0 : wrapped > NETWORK_QA ? NETWORK_QA : wrapped;
      sum += int64_t(clipped) * int16_t(clipped * weights[i]);
    }
  }
  const int32_t total = int32_t(uint32_t(uint64_t(sum)));  // the output sum is 32 bits wide
  return int32_t((int64_t(total / NETWORK_QA) + net.outputBias[bucket]) * NETWORK_EVAL_SCALE /
                 (NETWORK_QA * NETWORK_QB));
}

void prepareAccumulatorStack(AccumulatorStack& stack, const Board& root) {
  const Network& net = currentNetwork();
  // Storage is reused while network and width are unchanged. The extra entry is the scratch one
  // for plies from SIZE on.
  if (stack.network != &net || stack.hidden != net.hidden || !stack.storage) {
    stack.storage = alignedAllocate(size_t(AccumulatorStack::SIZE + 1) * 2 * (net.hidden ? net.hidden : 1));
    stack.network = &net;
    stack.hidden = net.hidden;
  }
  // Flags are cleared even when the storage is kept, so nothing computed in an earlier search is
  // reused.
  for (bool& c : stack.current) c = false;
  copyPieceSets(stack.sets[0], root);
}

int evaluateAtPly(AccumulatorStack& stack, int ply, const Board& board) {
  // A stack the search did not ready, or readied for another network.
  if (stack.network != &currentNetwork()) prepareAccumulatorStack(stack, board);
  const Network& net = *stack.network;
  const int pieceCount = popCount(allPieces(board));
  // The scratch entry is rebuilt on every call, and its current flag is never consulted.
  if (ply >= AccumulatorStack::SIZE) {
    PieceSets& scratch = stack.sets[AccumulatorStack::SIZE];
    copyPieceSets(scratch, board);
    int16_t* values = stack.values(AccumulatorStack::SIZE);
    refreshAccumulator(net, scratch, values);
    return networkScoreToUnits(evaluateAccumulator(net, values, board.sideToMove, pieceCount));
  }
  // Only the pieces are compared: side to move and piece count are taken from board at evaluation,
  // so a null move can keep its values.
  if (!samePieceSets(stack.sets[ply], board)) notePosition(stack, ply, board);
  if (!stack.current[ply]) {
    // With ply 5 wanted and 3 the nearest current entry, base stops at 3 and the loop below fills
    // 4, then 5. If none is current, base ends at 0 and is refreshed.
    int base = ply;
    while (base > 0 && !stack.current[base]) --base;
    if (!stack.current[base]) {
      refreshAccumulator(net, stack.sets[base], stack.values(base));
      stack.current[base] = true;
    }
    // Ascending order matters, as each step reads the values just written at p - 1. Flagging the
    // plies in between lets sibling positions start from them.
    for (int p = base + 1; p <= ply; ++p) {
      updateAccumulator(net, stack.sets[p - 1], stack.values(p - 1), stack.sets[p], stack.values(p));
      stack.current[p] = true;
    }
  }
  return networkScoreToUnits(evaluateAccumulator(net, stack.values(ply), board.sideToMove, pieceCount));
}
