/*
 * Turns one side's piece bitboards into encoded moves appended to a MoveList. Apart from castling
 * and en passant, a generator works out a set of destinations, masks it with its targets and takes
 * the squares off lowest first. allMoves strings the capture generators and quietMoves together,
 * while evasions calls the same helpers with narrower targets. The result may still leave the king
 * attacked, so a list has to pass through tryMove, as legalMoves does. isPseudoLegal repeats the
 * generators' rules for a single move and has to change with them.
 */
#include "movegen/movegen.h"

#include <algorithm>

#include "board/attacks.h"
#include "board/bitops.h"

namespace {

constexpr int PROMOTION_ORDER_QNRB[4] = {3, 0, 2, 1};  // offsets from kind 8 or 12

inline void addPromotions(MoveList& list, int from, int to, int baseKind) {
  for (int offset : PROMOTION_ORDER_QNRB) list.push(makeMoveCode(from, to, baseKind + offset));
}

inline void addMoves(MoveList& list, int from, Bitboard destinations, int kind) {
  while (destinations) list.push(makeMoveCode(from, popLowest(destinations), kind));
}

// Pawn moves onto destinations, origin = destination - delta, captures or
// pushes: the promotions first (when wanted; otherwise the last rank is left
// out), then the others, each group by ascending destination.
inline void addPawnMoves(MoveList& list, Bitboard destinations, int delta, Bitboard lastRank, bool withPromotions,
                         bool captures) {
  if (withPromotions) {
    Bitboard promotions = destinations & lastRank;
    while (promotions) {
      const int to = popLowest(promotions);
      addPromotions(list, to - delta, to, captures ? KIND_CAPTURE_PROMOTION : KIND_PROMOTION);
    }
  }
  Bitboard plain = destinations & ~lastRank;
  while (plain) {
    const int to = popLowest(plain);
    list.push(makeMoveCode(to - delta, to, captures ? KIND_CAPTURE : KIND_QUIET));
  }
}

// Whatever is not a knight, bishop or rook falls through to the queen, so this must not be
// instantiated for pawns or kings.
template <int TYPE>
inline Bitboard pieceAttacksFrom(int square, Bitboard occupancy) {
  if (TYPE == KNIGHT) return knightAttacks[square];
  if (TYPE == BISHOP) return bishopAttacks(square, occupancy);
  if (TYPE == ROOK) return rookAttacks(square, occupancy);
  return queenAttacks(square, occupancy);
}

// kind is written into the move unchecked, so targets must agree with it: enemy squares for a
// capture, empty squares for a quiet move. Own pieces are left out only because targets leaves
// them out.
template <int TYPE>
inline void pieceMovesOnto(const Board& board, MoveList& list, int colour, Bitboard targets, int kind) {
  const Bitboard all = allPieces(board);
  Bitboard pieces = board.pieces[colour][TYPE];
  while (pieces) {
    const int from = popLowest(pieces);
    addMoves(list, from, pieceAttacksFrom<TYPE>(from, all) & targets, kind);
  }
}

// A type without moves still closes its run, with the same end as the run before, so a run's place
// in the record does not depend on the position.
inline void allPieceMovesOnto(const Board& board, MoveList& list, int colour, Bitboard targets, int kind,
                              MoverRuns* runs = nullptr) {
  pieceMovesOnto<KNIGHT>(board, list, colour, targets, kind);
  if (runs) runs->close(KNIGHT, list.count);
  pieceMovesOnto<BISHOP>(board, list, colour, targets, kind);
  if (runs) runs->close(BISHOP, list.count);
  pieceMovesOnto<ROOK>(board, list, colour, targets, kind);
  if (runs) runs->close(ROOK, list.count);
  pieceMovesOnto<QUEEN>(board, list, colour, targets, kind);
  if (runs) runs->close(QUEEN, list.count);
}

inline void kingQuietMoves(const Board& board, MoveList& list, int colour) {
  const int king = board.kingSquare[colour];
  addMoves(list, king, kingAttacks[king] & ~allPieces(board), KIND_QUIET);
}

}  // namespace

void kingCaptures(const Board& board, MoveList& list, int colour) {
  const int king = board.kingSquare[colour];
  addMoves(list, king, kingAttacks[king] & board.occupancy[colour ^ 1], KIND_CAPTURE);
}

// The file masks drop pawns that a shift has wrapped round the board edge: a white pawn on a2 (8)
// shifted by 7 lands on h2 (15), which NOT_FILE_H removes. targets must hold enemy squares only,
// since nothing else here checks that there is a piece to take.
void pawnCaptures(const Board& board, MoveList& list, int colour, Bitboard targets, bool withPromotions) {
  const Bitboard pawns = board.pieces[colour][PAWN];
  if (colour == WHITE) {
    addPawnMoves(list, ((pawns << 7) & NOT_FILE_H) & targets, 7, RANK_8, withPromotions, true);
    addPawnMoves(list, ((pawns << 9) & NOT_FILE_A) & targets, 9, RANK_8, withPromotions, true);
  } else {
    addPawnMoves(list, ((pawns >> 9) & NOT_FILE_H) & targets, -9, RANK_1, withPromotions, true);
    addPawnMoves(list, ((pawns >> 7) & NOT_FILE_A) & targets, -7, RANK_1, withPromotions, true);
  }
  // En passant ignores targets, because the pawn taken does not stand on the destination. With
  // epFile 4 and white to move, m is 4 + 24 + 8 = 36 (e5), t is 44 (e6) and the capturers stand on
  // 37 and 35. The file tests stop m + 1 and m - 1 from stepping onto a neighbouring rank.
  if (board.epFile != NO_EP_FILE) {
    const int m = board.epFile + 24 + 8 * (colour ^ 1);
    const int t = colour == WHITE ? m + 8 : m - 8;
    if (fileOf(m) != 7 && (pawns & squareBit(m + 1))) list.push(makeMoveCode(m + 1, t, KIND_EN_PASSANT));
    if (fileOf(m) != 0 && (pawns & squareBit(m - 1))) list.push(makeMoveCode(m - 1, t, KIND_EN_PASSANT));
  }
}

void pieceCaptures(const Board& board, MoveList& list, int colour, Bitboard targets, MoverRuns* runs) {
  allPieceMovesOnto(board, list, colour, targets, KIND_CAPTURE, runs);
}

void pawnPushes(const Board& board, MoveList& list, int colour) {
  const Bitboard pawns = board.pieces[colour][PAWN];
  const Bitboard empty = ~allPieces(board);
  const Bitboard lastRank = colour == WHITE ? RANK_8 : RANK_1;
  const int delta = colour == WHITE ? 8 : -8;
  const Bitboard single = (colour == WHITE ? pawns << 8 : pawns >> 8) & empty;

  addPawnMoves(list, single, delta, lastRank, true, false);
  // Doubles continue from single, already masked with empty, so the crossed square is known to be
  // free. The constants are white's fourth rank and black's fifth, which only pawns from their
  // starting rank reach in two steps.
  Bitboard doubles = colour == WHITE ? (single << 8) & empty & 0xFF000000ULL : (single >> 8) & empty & 0xFF00000000ULL;
  while (doubles) {
    const int to = popLowest(doubles);
    list.push(makeMoveCode(to - 2 * delta, to, KIND_DOUBLE_PUSH));
  }
}

namespace {

// Castling squares of a back rank as its eight file bits, for each side (h,
// a), king file and rook file: those that must be empty, which are the king's
// and the rook's paths, destinations included, apart from the two movers; and
// those that must not be attacked, which are the king's own square and those
// it crosses (its destination is left to tryMove).
struct CastlingSquares {
  uint8_t empty[2][8][8];
  uint8_t guarded[2][8];
  static constexpr unsigned span(int a, int b) {
    unsigned bits = 0;
    for (int f = a < b ? a : b; f <= (a < b ? b : a); ++f) bits |= 1u << f;
    return bits;
  }
  constexpr CastlingSquares() : empty(), guarded() {
    for (int aSide = 0; aSide < 2; ++aSide) {
      const int kingTo = aSide ? 2 : 6, rookTo = aSide ? 3 : 5;
      for (int king = 0; king < 8; ++king) {
        // King on e (4), h-side: the span to g is 0x70, and without g it is 0x30, e and f. The
        // king's bit is put back because a king already on g spans g alone, which the mask has
        // just cleared.
        guarded[aSide][king] = uint8_t((span(king, kingTo) & ~(1u << kingTo)) | (1u << king));
        for (int rook = 0; rook < 8; ++rook)
          empty[aSide][king][rook] =
              uint8_t((span(king, kingTo) | span(rook, rookTo)) & ~((1u << king) | (1u << rook)));
      }
    }
  }
};
constexpr CastlingSquares CASTLING_SQUARES;

// Whether colour may castle with right, its king's destination aside: the
// right is held, the squares the king and the rook cross and land on hold
// nothing but those two, and the king neither stands on nor crosses an
// attacked square. tryMove rejects castling into check with the rook moved,
// so it sees an enemy slider behind the rook on the rank; the rook standing
// in its old place while the crossed squares are tested hides nothing, since
// a slider it shields from them attacks the king's destination as well.
inline bool castlingAllowed(const Board& board, int colour, int right) {
  if (!(board.castlingRights & (1 << right))) return false;
  // Only the king's file is used, so a held right relies on the king standing on its back rank,
  // which starts at square 0 for white and 56 for black.
  const int base = 56 * colour, aSide = right & 1, kingFile = board.kingSquare[colour] & 7;
  const unsigned backRank = unsigned(allPieces(board) >> base) & 0xFF;
  if (backRank & CASTLING_SQUARES.empty[aSide][kingFile][board.castlingRookFile[right]]) return false;
  Bitboard guarded = Bitboard(CASTLING_SQUARES.guarded[aSide][kingFile]) << base;
  while (guarded)
    if (attackersTo(board, colour ^ 1, popLowest(guarded))) return false;
  return true;
}

inline Move castlingMove(const Board& board, int colour, int right) {
  return makeMoveCode(board.kingSquare[colour], castlingKingTo(right), KIND_CASTLING);
}

}  // namespace

// Adds seven runs to a record with room for eight, and close does not check, so the record may
// hold at most one run beforehand. The king has two of the seven: castling first, its plain steps
// last.
void quietMoves(const Board& board, MoveList& list, int colour, MoverRuns* runs) {
  const Bitboard all = allPieces(board);
  // The h-side first, then the a-side.
  if (board.castlingRights & (3 << (2 * colour))) {
    if (castlingAllowed(board, colour, castlingRight(colour, false)))
      list.push(castlingMove(board, colour, castlingRight(colour, false)));
    if (castlingAllowed(board, colour, castlingRight(colour, true)))
      list.push(castlingMove(board, colour, castlingRight(colour, true)));
  }
  if (runs) runs->close(KING, list.count);
  allPieceMovesOnto(board, list, colour, ~all, KIND_QUIET, runs);
  pawnPushes(board, list, colour);
  if (runs) runs->close(PAWN, list.count);
  kingQuietMoves(board, list, colour);
  if (runs) runs->close(KING, list.count);
}

// With no checker, lowestSquare would be asked for a bit of an empty set, hence the need to be in
// check. The list is wider than the true evasions: en passant and pawn pushes are added whether or
// not they answer the check, and tryMove has to reject the rest.
void evasions(const Board& board, MoveList& list, int colour) {
  const Bitboard checkers = attackersTo(board, colour ^ 1, board.kingSquare[colour]);
  if (moreThanOne(checkers)) {
    kingCaptures(board, list, colour);
    kingQuietMoves(board, list, colour);
    return;
  }
  pawnCaptures(board, list, colour, checkers, true);
  pieceCaptures(board, list, colour, checkers);
  kingCaptures(board, list, colour);
  pawnPushes(board, list, colour);

  const int checker = lowestSquare(checkers);
  const Bitboard all = allPieces(board);
  const int checkerType = pieceTypeOn(board, colour ^ 1, checker);
  // The checker's whole reach stands in for the squares between it and the king. A rook on e8
  // checking a king on e1 also adds squares along the eighth rank, and moves there fail tryMove
  // later. A knight or pawn leaves blocks at 0, as nothing can be put in between.
  Bitboard blocks = 0;
  if (checkerType == BISHOP)
    blocks = bishopAttacks(checker, all);
  else if (checkerType == ROOK)
    blocks = rookAttacks(checker, all);
  else if (checkerType == QUEEN)
    blocks = queenAttacks(checker, all);
  if (blocks) allPieceMovesOnto(board, list, colour, blocks & ~all, KIND_QUIET);
  kingQuietMoves(board, list, colour);
}

void allMoves(const Board& board, MoveList& list, int colour) {
  const Bitboard enemies = board.occupancy[colour ^ 1];
  kingCaptures(board, list, colour);
  pawnCaptures(board, list, colour, enemies, true);
  pieceCaptures(board, list, colour, enemies);
  quietMoves(board, list, colour);
}

// The move is not taken back when the answer is false, so pass a copy if the old position is still
// needed.
bool tryMove(Board& board, Move move, int colour) {
  makeMove(board, move, colour);
  return !inCheck(board, colour);
}

namespace {

// Every square on a rank, file or diagonal through each square, itself included.
struct LineTable {
  Bitboard lines[64];
  constexpr LineTable() : lines() {
    for (int a = 0; a < 64; ++a)
      for (int b = 0; b < 64; ++b) {
        const int fileStep = (b & 7) - (a & 7), rankStep = (b >> 3) - (a >> 3);
        if (fileStep == 0 || rankStep == 0 || fileStep == rankStep || fileStep == -rankStep)
          lines[a] |= Bitboard(1) << b;
      }
  }
};
constexpr LineTable LINES_THROUGH;

}  // namespace

bool tryMoveOutOfCheck(Board& board, Move move, int colour) {
  const int from = moveFrom(move);
  // The table includes the king's own square, so king moves, castling among them, are caught by
  // the same lookup. En passant is named separately because the pawn it removes may have shielded
  // the king while from lies on no line with it.
  const bool exposing = (LINES_THROUGH.lines[board.kingSquare[colour]] & squareBit(from)) || isEnPassant(move);
  makeMove(board, move, colour);
  return !exposing || !inCheck(board, colour);
}

MoveList legalMoves(const Board& board, int colour) {
  MoveList list;
  allMoves(board, list, colour);
  // Kept moves slide down within the same list: kept never passes i, so no unread move is
  // overwritten and the generated order survives.
  int kept = 0;
  for (int i = 0; i < list.count; ++i) {
    Board copy = board;
    if (tryMove(copy, list[i], colour)) list[kept++] = list[i];
  }
  list.count = kept;
  return list;
}

bool isLegalMove(const Board& board, Move move) {
  const MoveList legal = legalMoves(board, board.sideToMove);
  return std::find(legal.begin(), legal.end(), move) != legal.end();
}

bool isPseudoLegal(const Board& board, Move move) {
  const int colour = board.sideToMove, them = colour ^ 1;
  const int from = moveFrom(move), to = moveTo(move), kind = moveKind(move);
  if (!(board.occupancy[colour] & squareBit(from)) || kind == 3 || kind == 6 || kind == 7) return false;
  const Bitboard all = allPieces(board);
  const int type = pieceTypeOn(board, colour, from);

  if (kind == KIND_CASTLING) {
    if (type != KING || rankOf(to) != (colour == WHITE ? 0 : 7)) return false;
    const int right = castlingRightOf(move);
    return to == castlingKingTo(right) && castlingAllowed(board, colour, right);
  }

  if (kind == KIND_EN_PASSANT) {
    if (type != PAWN || board.epFile == NO_EP_FILE) return false;
    const int m = board.epFile + 24 + 8 * them;
    if (to != (colour == WHITE ? m + 8 : m - 8)) return false;
    return (from == m + 1 && fileOf(m) != 7) || (from == m - 1 && fileOf(m) != 0);
  }

  const bool capture = isCapture(move);
  // After this test the destination cannot hold an own piece: it has an enemy on it for a capture
  // and is empty otherwise. That is why the attack tests below need no further mask.
  if (capture ? !(board.occupancy[them] & squareBit(to)) : (all & squareBit(to)) != 0) return false;

  if (type == PAWN) {
    const bool lastRank = rankOf(to) == (colour == WHITE ? 7 : 0);
    // Reaching the last rank and being a promotion must go together, so a plain push onto it is
    // refused, and so is a promotion short of it.
    if (lastRank != (kind >= KIND_PROMOTION)) return false;
    const int forward = colour == WHITE ? 8 : -8;
    if (capture) return (pawnAttacksOf(colour, squareBit(from)) & squareBit(to)) != 0;
    if (kind == KIND_DOUBLE_PUSH)
      return rankOf(from) == (colour == WHITE ? 1 : 6) && to == from + 2 * forward &&
             !(all & squareBit(from + forward));
    return to == from + forward;
  }
  if (kind != KIND_QUIET && kind != KIND_CAPTURE) return false;
  switch (type) {
    case KNIGHT: return (knightAttacks[from] & squareBit(to)) != 0;
    case BISHOP: return (bishopAttacks(from, all) & squareBit(to)) != 0;
    case ROOK: return (rookAttacks(from, all) & squareBit(to)) != 0;
    case QUEEN: return (queenAttacks(from, all) & squareBit(to)) != 0;
    default: return (kingAttacks[from] & squareBit(to)) != 0;
  }
}
