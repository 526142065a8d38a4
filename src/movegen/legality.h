// Legality of generated moves without making them. A node's checkers and
// pinned pieces, found once, decide every move but those of the king, en
// passant and castling; a king move needs one attack test of its destination.
#pragma once

#include "board/attacks.h"
#include "board/board.h"

struct LineTables {
  Bitboard between[64][64];  // the squares strictly between two squares on one line
  Bitboard line[64][64];     // the whole rank, file or diagonal through both
};
extern const LineTables LINES;

// Empty when a and b share no rank, file or diagonal (or are one square).
inline Bitboard squaresBetween(int a, int b) { return LINES.between[a][b]; }
inline Bitboard lineThrough(int a, int b) { return LINES.line[a][b]; }

struct NodeLegality {
  int king;
  Bitboard checkers;
  // Where a move of any other piece must land to leave the king safe from
  // the checkers: everywhere out of check, on the checker or between it and
  // the king in single check, nowhere in double check.
  Bitboard evasionSquares;
  // colour's pieces that alone stand between their king and an enemy slider.
  Bitboard pinned;
};
void initNodeLegality(NodeLegality& node, const Board& board, int colour);

// Whether a generated move of colour that is not made by the king and is not
// en passant leaves its king unattacked. Lifting a piece can only uncover
// the king along the piece's own line with it.
inline bool pieceMoveLegal(const NodeLegality& node, Move move) {
  const int from = moveFrom(move), to = moveTo(move);
  return (node.evasionSquares & squareBit(to)) &&
         (!(node.pinned & squareBit(from)) || (lineThrough(node.king, from) & squareBit(to)));
}

// Whether colour's king, moved from where it stands to the next square to,
// would stand unattacked there. The king leaves the occupancy, so that a
// slider checking it along the line of its step still counts.
inline bool kingStepSafe(const Board& board, int colour, int to) {
  const Bitboard* p = board.pieces[colour ^ 1];
  if ((p[KNIGHT] & knightAttacks[to]) || (p[PAWN] & pawnAttackOrigins(colour ^ 1, to)) || (p[KING] & kingAttacks[to]))
    return false;
  const Bitboard occupied = allPieces(board) ^ squareBit(board.kingSquare[colour]);
  return !((p[BISHOP] | p[QUEEN]) & bishopAttacks(to, occupied)) && !((p[ROOK] | p[QUEEN]) & rookAttacks(to, occupied));
}
