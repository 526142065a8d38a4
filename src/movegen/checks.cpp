// Whether a move checks the enemy king, with or without the node's shared
// check information.
#include "movegen/checks.h"

#include "board/attacks.h"
#include "board/bitops.h"

bool givesCheck(const Board& board, Move move) {
  const int colour = board.sideToMove;
  const int king = board.kingSquare[colour ^ 1];
  const int from = moveFrom(move), to = moveTo(move);
  const Bitboard all = allPieces(board);
  const Bitboard withoutOrigin = all ^ squareBit(from);

  if (isCastling(move)) {
    // Only the rook can check, from its destination, over the rank as it is
    // after the move (in Chess960 the king may stand on the rook's old square).
    const int right = castlingRightOf(move), rookTo = castlingRookTo(right);
    const Bitboard after =
        (withoutOrigin & ~squareBit(castlingRookFrom(board, right))) | squareBit(to) | squareBit(rookTo);
    return (rookAttacks(king, after) & squareBit(rookTo)) != 0;
  }

  const int type = isPromotion(move) ? promotedType(move) : pieceTypeOn(board, colour, from);
  Bitboard checkSquares = 0;
  switch (type) {
    case PAWN: checkSquares = pawnAttackOrigins(colour, king); break;
    case KNIGHT: checkSquares = knightAttacks[king]; break;
    case BISHOP: checkSquares = bishopAttacks(king, withoutOrigin); break;
    case ROOK: checkSquares = rookAttacks(king, withoutOrigin); break;
    case QUEEN: checkSquares = queenAttacks(king, withoutOrigin); break;
    default: break;
  }
  if (checkSquares & squareBit(to)) return true;

  Bitboard occupied = withoutOrigin | squareBit(to);
  if (isEnPassant(move)) occupied ^= squareBit(board.epFile + 24 + 8 * (colour ^ 1));
  const Bitboard* own = board.pieces[colour];
  const Bitboard others = ~squareBit(from);
  return ((own[BISHOP] | own[QUEEN]) & others & bishopAttacks(king, occupied)) ||
         ((own[ROOK] | own[QUEEN]) & others & rookAttacks(king, occupied));
}

void initCheckInfo(CheckInfo& info, const Board& board) {
  const int colour = board.sideToMove;
  const int king = board.kingSquare[colour ^ 1];
  const Bitboard all = allPieces(board);
  const Bitboard diagonalRays = bishopAttacks(king, all), straightRays = rookAttacks(king, all);
  info.checkSquares[PAWN] = pawnAttackOrigins(colour, king);
  info.checkSquares[KNIGHT] = knightAttacks[king];
  info.checkSquares[BISHOP] = diagonalRays;
  info.checkSquares[ROOK] = straightRays;
  info.checkSquares[QUEEN] = diagonalRays | straightRays;
  info.checkSquares[KING] = 0;
  info.anyCheckSquare = info.checkSquares[PAWN] | info.checkSquares[KNIGHT] | info.checkSquares[QUEEN];

  // Own sliders on a line with the king that only one own piece blocks.
  const Bitboard* own = board.pieces[colour];
  Bitboard snipers =
      (bishopAttacks(king, 0) & (own[BISHOP] | own[QUEEN])) | (rookAttacks(king, 0) & (own[ROOK] | own[QUEEN]));
  info.discoverers = 0;
  while (snipers) {
    const int sniper = popLowest(snipers);
    const Bitboard ends = squareBit(king) | squareBit(sniper);
    const Bitboard between = (bishopAttacks(king, 0) & squareBit(sniper))
                                 ? bishopAttacks(king, ends) & bishopAttacks(sniper, ends)
                                 : rookAttacks(king, ends) & rookAttacks(sniper, ends);
    const Bitboard blockers = between & all;
    if (blockers && !moreThanOne(blockers) && (blockers & board.occupancy[colour])) info.discoverers |= blockers;
  }
}

bool givesCheck(const Board& board, const CheckInfo& info, Move move) {
  // Castling, en passant and promotions change more than one piece's square.
  if (isCastling(move) || isEnPassant(move) || isPromotion(move)) return givesCheck(board, move);
  const int from = moveFrom(move), to = moveTo(move);
  // A slider cannot stand between the king and a check square on its own
  // line: it would attack the king already. So the full occupancy serves.
  // Most moves reach no check square at all, and need not know their piece.
  if ((info.anyCheckSquare & squareBit(to)) &&
      (info.checkSquares[occupiedPieceType(board, board.sideToMove, from)] & squareBit(to)))
    return true;
  // Only lifting a lone blocker can uncover a check.
  return (info.discoverers & squareBit(from)) && givesCheck(board, move);
}

namespace {

// Moves of one piece that check directly, or every move when lifting the piece
// uncovers a check by a slider behind it (queens: direct checks only).
template <int TYPE>
void pieceChecks(const Board& board, MoveList& list, const CheckInfo& info, Bitboard pieces) {
  const Bitboard all = allPieces(board);
  while (pieces) {
    const int from = popLowest(pieces);
    Bitboard targets;
    if (TYPE == KNIGHT)
      targets = knightAttacks[from];
    else if (TYPE == BISHOP)
      targets = bishopAttacks(from, all);
    else if (TYPE == ROOK)
      targets = rookAttacks(from, all);
    else
      targets = queenAttacks(from, all);
    targets &= ~all;
    if (TYPE == QUEEN || !(info.discoverers & squareBit(from))) targets &= info.checkSquares[TYPE];
    while (targets) list.push(makeMoveCode(from, popLowest(targets), KIND_QUIET));
  }
}

}  // namespace

void quietChecks(const Board& board, MoveList& list, int colour) {
  const int king = board.kingSquare[colour ^ 1];
  const Bitboard empty = ~allPieces(board);
  const Bitboard pawns = board.pieces[colour][PAWN];
  const Bitboard origins = pawnAttackOrigins(colour, king);
  const int delta = colour == WHITE ? 8 : -8;
  const Bitboard single = (colour == WHITE ? pawns << 8 : pawns >> 8) & empty;
  const Bitboard doubles =
      colour == WHITE ? (single << 8) & empty & 0xFF000000ULL : (single >> 8) & empty & 0xFF00000000ULL;
  Bitboard singleChecks = single & origins, doubleChecks = doubles & origins;
  while (singleChecks) {
    const int to = popLowest(singleChecks);
    list.push(makeMoveCode(to - delta, to, KIND_QUIET));
  }
  while (doubleChecks) {
    const int to = popLowest(doubleChecks);
    list.push(makeMoveCode(to - 2 * delta, to, KIND_DOUBLE_PUSH));
  }
  const Bitboard* own = board.pieces[colour];
  if (!(own[KNIGHT] | own[BISHOP] | own[ROOK] | own[QUEEN])) return;
  CheckInfo info;
  initCheckInfo(info, board);
  const Bitboard kingColour = (LIGHT_SQUARES & squareBit(king)) ? LIGHT_SQUARES : DARK_SQUARES;
  pieceChecks<KNIGHT>(board, list, info, own[KNIGHT] & kingColour);
  pieceChecks<BISHOP>(board, list, info, own[BISHOP] & kingColour);
  pieceChecks<ROOK>(board, list, info, own[ROOK]);
  pieceChecks<QUEEN>(board, list, info, own[QUEEN]);
}
