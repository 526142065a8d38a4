// Check tests of moves before they are made.
#pragma once

#include "board/board.h"

// Whether move, made by the side to move, checks the enemy king.
bool givesCheck(const Board& board, Move move);

// What a node's check tests share: the squares from which each piece type
// would attack the enemy king, and the side to move's pieces that alone stand
// between the enemy king and one of its own sliders.
struct CheckInfo {
  Bitboard checkSquares[6];
  Bitboard anyCheckSquare;  // the union of checkSquares
  Bitboard discoverers;
};
void initCheckInfo(CheckInfo& info, const Board& board);
// givesCheck's answer, cheaper for the many ordinary moves of one node.
bool givesCheck(const Board& board, const CheckInfo& info, Move move);

// Quiet moves of colour that check the enemy king, in generation order.
void quietChecks(const Board& board, MoveList& list, int colour);
