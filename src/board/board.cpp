/*
 * Keeps one position in several redundant forms: piece bitboards, occupancy per colour, an
 * occupant code per square, king squares and a Zobrist key. makeMove updates them all in place
 * through small helpers that change the bitboards, occupants and key together, then settles
 * castling rights, en passant and the side to move. computeKey and fillOccupants derive the key
 * and the occupants from scratch, and debug builds use them to check the result of each move.
 * initZobrist must run before any key is computed or startPosition is read.
 */
#include "board/board.h"

#include <algorithm>
#include <cassert>
#include <random>

#include "board/bitops.h"

uint64_t zobristKeys[ZOBRIST_KEY_COUNT];
Board startPosition;

void initZobrist() {
  // The fixed seed gives the same keys in every run, since the standard defines this generator's
  // output exactly.
  std::mt19937_64 generator(61280152908ULL);
  for (uint64_t& key : zobristKeys) key = generator();

  Board& b = startPosition;
  b = Board{};
  // Bit 0 is a1, bit 7 is h1 and bit 56 is a8: 0xFF00 is the second rank, and 0x42 sets bits 1 and
  // 6, b1 and g1.
  b.pieces[WHITE][PAWN] = 0xFF00ULL;
  b.pieces[WHITE][KNIGHT] = 0x42ULL;
  b.pieces[WHITE][BISHOP] = 0x24ULL;
  b.pieces[WHITE][ROOK] = 0x81ULL;
  b.pieces[WHITE][QUEEN] = 0x8ULL;
  b.pieces[WHITE][KING] = 0x10ULL;
  b.pieces[BLACK][PAWN] = 0xFF000000000000ULL;
  b.pieces[BLACK][KNIGHT] = 0x4200000000000000ULL;
  b.pieces[BLACK][BISHOP] = 0x2400000000000000ULL;
  b.pieces[BLACK][ROOK] = 0x8100000000000000ULL;
  b.pieces[BLACK][QUEEN] = 0x800000000000000ULL;
  b.pieces[BLACK][KING] = 0x1000000000000000ULL;
  b.occupancy[WHITE] = 0xFFFFULL;
  b.occupancy[BLACK] = 0xFFFF000000000000ULL;
  b.epFile = NO_EP_FILE;
  b.sideToMove = WHITE;
  b.moveNumber = 1;
  // One bit per right, numbered 2 * colour + (1 for the a-side): bits 0 and 1 are White's, 2 and 3
  // Black's.
  b.castlingRights = 15;
  b.fiftyMoveCounter = 0;
  b.kingSquare[WHITE] = 4;
  b.kingSquare[BLACK] = 60;
  setStandardRookFiles(b);
  fillOccupants(b);
  // Comes last because the key covers the pieces, rights, en-passant file and side set above.
  b.zobristKey = computeKey(b);
}

void fillOccupants(Board& board) {
  for (uint8_t& code : board.occupant) code = NO_OCCUPANT;
  for (int colour = 0; colour < 2; ++colour)
    for (int type = PAWN; type <= KING; ++type)
      for (Bitboard b = board.pieces[colour][type]; b;) board.occupant[popLowest(b)] = occupantCode(colour, type);
}

void setStandardRookFiles(Board& board) {
  board.castlingRookFile[castlingRight(WHITE, false)] = board.castlingRookFile[castlingRight(BLACK, false)] = 7;
  board.castlingRookFile[castlingRight(WHITE, true)] = board.castlingRookFile[castlingRight(BLACK, true)] = 0;
}

// The reference that the incremental updates must agree with. The half-move clock and the move
// number are not part of the key.
uint64_t computeKey(const Board& board) {
  uint64_t key = 0;
  for (int colour = 0; colour < 2; ++colour)
    for (int type = PAWN; type <= KING; ++type) {
      Bitboard b = board.pieces[colour][type];
      while (b) key ^= pieceKey(pieceCode(colour, type), popLowest(b));
    }
  if (board.sideToMove == BLACK) key ^= zobristKeys[ZOBRIST_SIDE_INDEX];
  key ^= zobristKeys[ZOBRIST_CASTLING_INDEX + board.castlingRights];
  // NO_EP_FILE has a key of its own, so one en-passant key is always mixed in and a change of file
  // swaps two keys.
  key ^= zobristKeys[ZOBRIST_EP_INDEX + board.epFile];
  return key;
}

std::array<int32_t, 64> toMailbox(const Board& board) {
  std::array<int32_t, 64> mailbox;
  for (int square = 0; square < 64; ++square) {
    const int code = board.occupant[square];
    // An occupant code holds the colour from bit 3 up and the type in the low three bits: 11 is
    // colour 1, type 3.
    mailbox[square] = code == NO_OCCUPANT ? -1 : pieceCode(code >> 3, code & 7);
  }
  return mailbox;
}

namespace {

// A Chess960 king may castle without leaving its square: then nothing changes.
inline void movePiece(Board& board, int colour, int type, int from, int to) {
  Bitboard change = squareBit(from) ^ squareBit(to);
  board.pieces[colour][type] ^= change;
  board.occupancy[colour] ^= change;
  board.zobristKey ^= pieceKey(pieceCode(colour, type), from) ^ pieceKey(pieceCode(colour, type), to);
  // Origin cleared before the destination is set, so the piece survives when both are the same
  // square.
  board.occupant[from] = NO_OCCUPANT;
  board.occupant[to] = occupantCode(colour, type);
}

// XOR only removes a piece that is there; on a wrong square or type it would add one instead.
inline void removePiece(Board& board, int colour, int type, int square) {
  board.pieces[colour][type] ^= squareBit(square);
  board.occupancy[colour] ^= squareBit(square);
  board.zobristKey ^= pieceKey(pieceCode(colour, type), square);
  board.occupant[square] = NO_OCCUPANT;
}

// The square must be empty: the OR would hide a duplicate, but the key's XOR would cancel it.
inline void addPiece(Board& board, int colour, int type, int square) {
  board.pieces[colour][type] |= squareBit(square);
  board.occupancy[colour] |= squareBit(square);
  board.zobristKey ^= pieceKey(pieceCode(colour, type), square);
  board.occupant[square] = occupantCode(colour, type);
}

// The rook's file comes from the position; in Chess960 the king or the rook
// may already stand on its destination, or each on the other's. Out of line:
// castling is rare, and makeMove's other paths run faster without it.
__attribute__((noinline)) void castle(Board& board, int colour, int kingFrom, int kingTo) {
  // The king's destination file tells the side: file 2 is the c-file. For Black going to c8,
  // kingTo is 58, so right is 3, and with the rook's file 0 the rook goes from 56 to 59. Rights
  // and kingSquare are left to makeMove.
  const int aSide = (kingTo & 7) == 2, right = 2 * colour + aSide;
  const int rookFrom = (kingTo & 56) + board.castlingRookFile[right], rookTo = aSide ? kingTo + 1 : kingTo - 1;
  // Masks of XORed squares cope with overlaps: a piece that stays put gives 0, and a king and rook
  // trading places give equal masks, which cancel in the occupancy.
  const Bitboard king = squareBit(kingFrom) ^ squareBit(kingTo), rook = squareBit(rookFrom) ^ squareBit(rookTo);
  board.pieces[colour][KING] ^= king;
  board.pieces[colour][ROOK] ^= rook;
  board.occupancy[colour] ^= king ^ rook;
  const uint64_t* keys = zobristKeys + colour * 6 * 64;
  board.zobristKey ^=
      keys[KING * 64 + kingFrom] ^ keys[KING * 64 + kingTo] ^ keys[ROOK * 64 + rookFrom] ^ keys[ROOK * 64 + rookTo];
  // Both origins empty first: each piece may land on the other's square.
  board.occupant[kingFrom] = board.occupant[rookFrom] = NO_OCCUPANT;
  board.occupant[kingTo] = occupantCode(colour, KING);
  board.occupant[rookTo] = occupantCode(colour, ROOK);
  board.fiftyMoveCounter += uint16_t(board.fiftyMoveCounter < MAX_HALF_MOVE_CLOCK);
  board.epFile = NO_EP_FILE;
}

}  // namespace

// Rebuilds the derived fields from the bitboards of `after` and compares them, then checks the
// rights, clock and move number against `before`.
bool movedConsistently(const Board& before, Move move, const Board& after) {
  Board rebuilt{};
  Bitboard seen = 0;
  for (int colour = 0; colour < 2; ++colour)
    for (int type = PAWN; type <= KING; ++type) {
      const Bitboard set = after.pieces[colour][type];
      if (set & seen) return false;  // two pieces on one square
      seen |= set;
      rebuilt.pieces[colour][type] = set;
      rebuilt.occupancy[colour] |= set;
    }
  for (int colour = 0; colour < 2; ++colour) {
    // The king count is tested before lowestSquare, which needs a non-empty set.
    if (rebuilt.occupancy[colour] != after.occupancy[colour] || popCount(after.pieces[colour][KING]) != 1 ||
        after.kingSquare[colour] != lowestSquare(after.pieces[colour][KING]))
      return false;
  }
  fillOccupants(rebuilt);
  for (int square = 0; square < 64; ++square)
    if (rebuilt.occupant[square] != after.occupant[square]) return false;
  rebuilt.sideToMove = after.sideToMove;
  rebuilt.castlingRights = after.castlingRights;
  rebuilt.epFile = after.epFile;
  if (after.zobristKey != computeKey(rebuilt) || after.sideToMove != (before.sideToMove ^ 1) ||
      after.epFile > NO_EP_FILE || (after.castlingRights & ~before.castlingRights))
    return false;
  // A right still held has its king on the back rank and its rook, on that
  // king's side, on the file the position started with.
  for (int right = 0; right < 4; ++right) {
    if (after.castlingRookFile[right] != before.castlingRookFile[right]) return false;
    if (!(after.castlingRights & (1 << right))) continue;
    const int colour = right >> 1, rookFrom = castlingRookFrom(after, right), king = after.kingSquare[colour];
    if (!(after.pieces[colour][ROOK] & squareBit(rookFrom)) || rankOf(king) != rankOf(rookFrom) ||
        (right & 1 ? rookFrom > king : rookFrom < king))
      return false;
  }
  // Read from the position before the move, as a promoted pawn is no longer a pawn afterwards.
  const bool pawnMove = (before.pieces[before.sideToMove][PAWN] >> moveFrom(move)) & 1;
  const bool resets = pawnMove || isCapture(move);
  const int clock = resets ? 0 : std::min(before.fiftyMoveCounter + 1, int(MAX_HALF_MOVE_CLOCK));
  const int number = before.moveNumber + (before.sideToMove == BLACK && before.moveNumber < MAX_MOVE_NUMBER);
  return after.fiftyMoveCounter == clock && after.moveNumber == number;
}

// colour must be the side to move. The branches change pieces, clock and en-passant file; rights
// and their keys follow once the pieces stand in their final places.
void makeMove(Board& board, Move move, int colour) {
#ifndef NDEBUG
  const Board before = board;
#endif
  const int from = moveFrom(move), to = moveTo(move), kind = moveKind(move);
  const int them = colour ^ 1;
  // Read before anything moves, because the helpers clear the origin.
  const int type = occupiedPieceType(board, colour, from);

  // The branches overwrite the file and the rights may shrink, so the old values are kept to take
  // their keys out at the end.
  const uint8_t oldRights = board.castlingRights;
  const uint8_t oldEpFile = board.epFile;

  bool recheckRooks = false;
  // Promotion kinds are numbered above all others and capturing ones highest, so two comparisons
  // sort them out.
  if (kind >= KIND_PROMOTION) {
    if (kind >= KIND_CAPTURE_PROMOTION) {
      removePiece(board, them, occupiedPieceType(board, them, to), to);
      recheckRooks = true;
    }
    removePiece(board, colour, PAWN, from);
    addPiece(board, colour, promotedType(move), to);
    board.fiftyMoveCounter = 0;
    board.epFile = NO_EP_FILE;
  } else if (kind == KIND_QUIET || kind == KIND_DOUBLE_PUSH) {
    movePiece(board, colour, type, from, to);
    if (type == PAWN) {
      board.fiftyMoveCounter = 0;
      // Set after every double push, whether or not an enemy pawn can capture: e2 is square 12,
      // and 12 & 7 = 4, the e-file.
      board.epFile = kind == KIND_DOUBLE_PUSH ? static_cast<uint8_t>(from & 7) : NO_EP_FILE;
    } else {
      board.fiftyMoveCounter += uint16_t(board.fiftyMoveCounter < MAX_HALF_MOVE_CLOCK);
      board.epFile = NO_EP_FILE;
      recheckRooks = type == ROOK;
    }
  } else if (kind == KIND_CASTLING) {
    castle(board, colour, from, to);
  } else if (kind == KIND_EN_PASSANT) {
    movePiece(board, colour, PAWN, from, to);
    // The captured pawn stands beside the origin, not on the destination. White taking on d6 has
    // epFile 3 and them 1: 3 + 24 + 8 = 35, d5. epFile must be read here, before it is reset.
    removePiece(board, them, PAWN, board.epFile + 24 + 8 * them);
    board.fiftyMoveCounter = 0;
    board.epFile = NO_EP_FILE;
    recheckRooks = true;
  } else {  // plain capture
    // The victim goes first: removed after the move, it would wipe the capturer's occupant entry.
    removePiece(board, them, occupiedPieceType(board, them, to), to);
    movePiece(board, colour, type, from, to);
    board.fiftyMoveCounter = 0;
    board.epFile = NO_EP_FILE;
    recheckRooks = true;
  }

  if (type == KING) {
    // 0xFC clears bits 0 and 1, 0xF3 bits 2 and 3; castling passes here too.
    board.castlingRights &= colour == WHITE ? 0xFC : 0xF3;
    board.kingSquare[colour] = static_cast<uint8_t>(to);
  }
  if (recheckRooks) {
    // A right goes with its rook, whichever file that stands on.
    if (board.castlingRights & 3) {
      // On the first rank a file is also a square number; Black's rooks need 56 added. A rook
      // captured on h1 leaves bit 7 empty, which drops right 0.
      if (!(board.pieces[WHITE][ROOK] & squareBit(board.castlingRookFile[0]))) board.castlingRights &= ~1;
      if (!(board.pieces[WHITE][ROOK] & squareBit(board.castlingRookFile[1]))) board.castlingRights &= ~2;
    }
    if (board.castlingRights & 12) {
      if (!(board.pieces[BLACK][ROOK] & squareBit(56 + board.castlingRookFile[2]))) board.castlingRights &= ~4;
      if (!(board.pieces[BLACK][ROOK] & squareBit(56 + board.castlingRookFile[3]))) board.castlingRights &= ~8;
    }
  }

  // Swap the castling and en-passant keys only where they changed.
  if (board.castlingRights != oldRights)
    board.zobristKey ^=
        zobristKeys[ZOBRIST_CASTLING_INDEX + oldRights] ^ zobristKeys[ZOBRIST_CASTLING_INDEX + board.castlingRights];
  if (board.epFile != oldEpFile)
    board.zobristKey ^= zobristKeys[ZOBRIST_EP_INDEX + oldEpFile] ^ zobristKeys[ZOBRIST_EP_INDEX + board.epFile];
  board.moveNumber += uint16_t(colour == BLACK && board.moveNumber < MAX_MOVE_NUMBER);  // saturated
  board.zobristKey ^= zobristKeys[ZOBRIST_SIDE_INDEX];
  board.sideToMove = static_cast<uint16_t>(them);
  assert(movedConsistently(before, move, board));
}

// Passes the turn without touching the clock or the move number. The caller must save epFile
// first, as unmakeNullMove needs it back.
void makeNullMove(Board& board) {
  board.sideToMove ^= 1;
  board.zobristKey ^= zobristKeys[ZOBRIST_SIDE_INDEX];
  // The two keys cancel when no en-passant file was set.
  board.zobristKey ^= zobristKeys[ZOBRIST_EP_INDEX + board.epFile] ^ zobristKeys[ZOBRIST_EP_INDEX + NO_EP_FILE];
  board.epFile = NO_EP_FILE;
}

// Expects the board just as makeNullMove left it, with epFile at NO_EP_FILE; otherwise the wrong
// key would be taken out.
void unmakeNullMove(Board& board, uint8_t savedEpFile) {
  board.sideToMove ^= 1;
  board.zobristKey ^= zobristKeys[ZOBRIST_SIDE_INDEX];
  board.zobristKey ^= zobristKeys[ZOBRIST_EP_INDEX + NO_EP_FILE] ^ zobristKeys[ZOBRIST_EP_INDEX + savedEpFile];
  board.epFile = savedEpFile;
}
