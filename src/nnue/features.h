// The network's inputs: 768 features, one per (piece colour, piece type,
// square), seen from each side's point of view. From Black's point of view
// the board is mirrored vertically (square ^ 56) and the colours exchanged,
// so both halves of the network share one set of weights.
#pragma once

constexpr int NNUE_INPUTS = 768;

// colour: the piece's colour; type: 0 pawn .. 5 king; perspective: the side
// whose accumulator the feature belongs to.
constexpr int featureIndex(int perspective, int colour, int type, int square) {
  return (colour != perspective) * 384 + type * 64 + (perspective ? square ^ 56 : square);
}
