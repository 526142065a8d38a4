/*
 * Works out, once per node, who checks the king, which pieces are pinned and where a check can be
 * answered, for later move tests to look up. It relies on tables of the lines between squares,
 * built at compile time, which also tell a checking slider from one held off by a single piece.
 */
#include "movegen/legality.h"

#include "board/bitops.h"

namespace {

constexpr int STEPS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};

constexpr bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

constexpr Bitboard ray(int square, int fileStep, int rankStep) {
  Bitboard bits = 0;
  for (int f = (square & 7) + fileStep, r = (square >> 3) + rankStep; onBoard(f, r); f += fileStep, r += rankStep)
    bits |= Bitboard(1) << (8 * r + f);
  return bits;
}

constexpr LineTables buildLineTables() {
  LineTables tables{};
  for (int a = 0; a < 64; ++a)
    for (const auto& step : STEPS) {
      const Bitboard line = ray(a, step[0], step[1]) | ray(a, -step[0], -step[1]) | (Bitboard(1) << a);
      Bitboard passed = 0;
      for (int f = (a & 7) + step[0], r = (a >> 3) + step[1]; onBoard(f, r); f += step[0], r += step[1]) {
        const int b = 8 * r + f;
        // Stored before b joins passed, so both ends stay out: from square 0 along the rank, entry
        // 1 is empty and entry 3 holds squares 1 and 2.
        tables.between[a][b] = passed;
        tables.line[a][b] = line;
        passed |= Bitboard(1) << b;
      }
    }
  return tables;
}

}  // namespace

// The extern declaration in the header must come first: without it a constexpr object here would
// have internal linkage.
constexpr LineTables LINES = buildLineTables();

void initNodeLegality(NodeLegality& node, const Board& board, int colour) {
  const int them = colour ^ 1, king = board.kingSquare[colour];
  const Bitboard* enemy = board.pieces[them];
  const Bitboard all = allPieces(board);
  node.king = king;
  node.checkers = (enemy[KNIGHT] & knightAttacks[king]) | (enemy[PAWN] & pawnAttackOrigins(them, king));
  node.pinned = 0;
  // Enemy sliders that see the king through colour's pieces alone: with
  // nothing between they check it, with one piece between they pin it.
  const Bitboard enemies = board.occupancy[them];
  Bitboard snipers = (bishopAttacks(king, enemies) & (enemy[BISHOP] | enemy[QUEEN])) |
                     (rookAttacks(king, enemies) & (enemy[ROOK] | enemy[QUEEN]));
  while (snipers) {
    const int sniper = popLowest(snipers);
    // Enemy pieces already cut the rays that found the sniper, so whatever stands between is
    // colour's own, and pinned never holds an enemy piece.
    const Bitboard blockers = squaresBetween(king, sniper) & all;
    if (!blockers)
      node.checkers |= squareBit(sniper);
    else if (!moreThanOne(blockers))
      node.pinned |= blockers;
  }
  if (!node.checkers)
    node.evasionSquares = ~Bitboard(0);
  else if (moreThanOne(node.checkers))
    node.evasionSquares = 0;
  else
    node.evasionSquares = node.checkers | squaresBetween(king, lowestSquare(node.checkers));
}
