// Small tests shared by the main, quiescence and root searches.
#include "board/attacks.h"
#include "search/search.h"

bool isRepetition(const SearchThreadData& td, const Board& board) {
  // Keys from before the last capture or pawn move cannot match: the material
  // or the pawns differ. Keys beyond the stack's capacity were never stored.
  const int stored = td.historyCount < HISTORY_CAPACITY ? td.historyCount : HISTORY_CAPACITY;
  const int oldest = td.historyCount - board.fiftyMoveCounter > 0 ? td.historyCount - board.fiftyMoveCounter : 0;
  const uint64_t key = board.zobristKey;
  int i = stored - 1;
  while (i >= oldest && td.historyKeys[i] != key) --i;
  if (i < oldest) return false;
  if (i > td.historyRootIndex) return true;  // repeated on the search path
  for (int j = i - 1; j >= oldest; --j)
    if (td.historyKeys[j] == key) return true;  // a third occurrence within the game
  return false;
}

bool givesCheck(const Board& board, Move move) {
  const int colour = board.sideToMove;
  const int king = board.kingSquare[colour ^ 1];
  const int from = moveFrom(move), to = moveTo(move);
  const Bitboard all = allPieces(board);
  const Bitboard withoutOrigin = all ^ squareBit(from);

  if (isCastling(move)) {
    const int rookTo = to == 6 ? 5 : to == 2 ? 3 : to == 62 ? 61 : 59;
    return (rookAttacks(king, withoutOrigin) & squareBit(rookTo)) != 0;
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
