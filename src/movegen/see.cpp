/*
 * Decides whether an exchange on one square reaches a threshold without working out its exact
 * value. Two early tests settle the clear cases; otherwise the sides take turns capturing with
 * their least valuable attacker, and balance is kept from the view of the side that has just
 * captured.
 */
#include "movegen/see.h"

#include "board/attacks.h"
#include "board/bitops.h"

namespace {
constexpr int EXCHANGE_VALUE[6] = {100, 400, 400, 600, 1150, 0};
// A king on the move counts as priceless so that it never passes the early test.
constexpr int KING_MOVER_VALUE = 16383;
}  // namespace

bool seeAtLeast(const Board& board, int colour, Move move, int threshold) {
  const int kind = moveKind(move);
  if (kind == KIND_EN_PASSANT || kind == KIND_CASTLING) return threshold <= 0;

  const int from = moveFrom(move), to = moveTo(move), them = colour ^ 1;
  const int moverType = occupiedPieceType(board, colour, from);
  const int capturedType = pieceTypeOn(board, them, to);

  int balance = (capturedType >= 0 ? EXCHANGE_VALUE[capturedType] : 0) - threshold;
  if (balance < 0) return false;
  balance -= moverType == KING ? KING_MOVER_VALUE : EXCHANGE_VALUE[moverType];
  // Even losing the mover for nothing would still meet the threshold, so the recaptures need not
  // be played out.
  if (balance >= 0) return true;

  Bitboard occupied = (allPieces(board) ^ squareBit(from)) | squareBit(to);
  const Bitboard diagonal = board.pieces[WHITE][BISHOP] | board.pieces[BLACK][BISHOP] | board.pieces[WHITE][QUEEN] |
                            board.pieces[BLACK][QUEEN];
  const Bitboard straight =
      board.pieces[WHITE][ROOK] | board.pieces[BLACK][ROOK] | board.pieces[WHITE][QUEEN] | board.pieces[BLACK][QUEEN];
  Bitboard attackers = ((board.pieces[WHITE][KNIGHT] | board.pieces[BLACK][KNIGHT]) & knightAttacks[to]) |
                       ((board.pieces[WHITE][KING] | board.pieces[BLACK][KING]) & kingAttacks[to]) |
                       (board.pieces[WHITE][PAWN] & pawnAttackOrigins(WHITE, to)) |
                       (board.pieces[BLACK][PAWN] & pawnAttackOrigins(BLACK, to)) |
                       (diagonal & bishopAttacks(to, occupied)) | (straight & rookAttacks(to, occupied));
  // The knight, king and pawn sets come from the board, where the mover still stands on its old
  // square.
  attackers &= ~squareBit(from);

  int side = them;
  for (;;) {
    const Bitboard own = attackers & board.occupancy[side];
    if (!own) return side != colour;
    int type = PAWN;
    while (!(own & board.pieces[side][type])) ++type;
    const int square = lowestSquare(own & board.pieces[side][type]);

    // Only a piece on a line through the square can uncover a slider behind
    // it: pawns and bishops stand on diagonals, rooks on ranks and files.
    occupied ^= squareBit(square);
    attackers &= ~squareBit(square);
    if (type == PAWN || type == BISHOP || type >= QUEEN) attackers |= occupied & diagonal & bishopAttacks(to, occupied);
    if (type >= ROOK) attackers |= occupied & straight & rookAttacks(to, occupied);
    // The extra 1 gives ties to the side that already meets its goal. Rook takes a pawn guarded by
    // a pawn, threshold 0: 100 - 600 = -500, then 500 - 1 - 100 = 399 for the defender, so the
    // answer is false.
    balance = -balance - 1 - EXCHANGE_VALUE[type];
    if (balance >= 0) {
      // A king may not capture onto a square that is still attacked, so its side loses the
      // exchange instead.
      if (type == KING && (attackers & board.occupancy[side ^ 1])) return side != colour;
      return side == colour;
    }
    side ^= 1;
  }
}
