#include "nnue/training_record.h"

#include <algorithm>
#include <string>

#include "board/bitops.h"
#include "board/fen.h"

namespace {

// Whether the rook of colour on square is one a castling right still moves.
bool isCastlingRook(const Board& board, int colour, int square) {
  for (int aSide = 0; aSide < 2; ++aSide) {
    const int right = castlingRight(colour, aSide != 0);
    if ((board.castlingRights >> right & 1) && castlingRookFrom(board, right) == square) return true;
  }
  return false;
}

int recordCode(const TrainingRecord& record, int n) { return (record.pieces[n / 2] >> (4 * (n & 1))) & 15; }

}  // namespace

TrainingRecord packTrainingRecord(const Board& board, int whiteScoreCp, RecordResult whiteResult) {
  TrainingRecord record{};
  record.occupancy = allPieces(board);
  int n = 0;
  for (Bitboard occupied = record.occupancy; occupied; occupied &= occupied - 1, ++n) {
    const int square = __builtin_ctzll(occupied);
    const int occupant = board.occupant[square];
    const int colour = occupant >> 3, type = occupant & 7;
    const int code = (type == ROOK && isCastlingRook(board, colour, square) ? RECORD_CASTLING_ROOK : type) | colour
                                                                                                                 << 3;
    record.pieces[n / 2] |= uint8_t(code << (4 * (n & 1)));
  }
  // The square behind a pawn that has just advanced two: rank 6 when White is to move.
  const int epSquare = board.epFile == NO_EP_FILE ? RECORD_NO_EP : board.epFile + (board.sideToMove == WHITE ? 40 : 16);
  record.stmEp = uint8_t(board.sideToMove << 7 | epSquare);
  record.halfmove = uint8_t(std::min<int>(board.fiftyMoveCounter, 255));
  record.fullmove = board.moveNumber;
  record.score = int16_t(std::clamp(whiteScoreCp, -32768, 32767));
  record.result = whiteResult;
  record.extra = 0;
  return record;
}

// Through a FEN, so that the FEN reader's checks decide what is a position.
bool unpackTrainingRecord(const TrainingRecord& record, Board& board) {
  if (__builtin_popcountll(record.occupancy) > 32) return false;
  char squares[64];
  std::fill(squares, squares + 64, '.');
  // Per colour, the files of its castling rooks.
  int castlingFiles[2][8], castlingCount[2] = {0, 0};
  int kingSquare[2] = {-1, -1};
  int n = 0;
  for (Bitboard occupied = record.occupancy; occupied; occupied &= occupied - 1, ++n) {
    const int square = __builtin_ctzll(occupied);
    const int code = recordCode(record, n);
    const int colour = code >> 3, type = code & 7;
    if (type > RECORD_CASTLING_ROOK) return false;
    if (type == KING) kingSquare[colour] = square;
    if (type == RECORD_CASTLING_ROOK) {
      if (rankOf(square) != 7 * colour) return false;
      castlingFiles[colour][castlingCount[colour]++] = fileOf(square);
    }
    const char letter = "pnbrqkr"[type];
    squares[square] = colour == WHITE ? char(letter - 'a' + 'A') : letter;
  }

  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const char c = squares[rank * 8 + file];
      if (c == '.') {
        ++empty;
        continue;
      }
      if (empty) fen += char('0' + empty);
      empty = 0;
      fen += c;
    }
    if (empty) fen += char('0' + empty);
    if (rank) fen += '/';
  }
  fen += recordSideToMove(record) == WHITE ? " w " : " b ";

  // Standard chess when every castling rook stands in a corner beside a king
  // on the e-file; otherwise the rooks' file letters of Chess960.
  bool standard = true;
  for (int colour = 0; colour < 2; ++colour)
    for (int i = 0; i < castlingCount[colour]; ++i)
      if (kingSquare[colour] != 4 + 56 * colour || (castlingFiles[colour][i] != 0 && castlingFiles[colour][i] != 7))
        standard = false;
  std::string castling;
  for (int colour = 0; colour < 2; ++colour) {
    if (castlingCount[colour] > 2) return false;
    // Shredder letters, the h-side rook first as FEN writes K before Q.
    std::sort(castlingFiles[colour], castlingFiles[colour] + castlingCount[colour], [](int a, int b) { return a > b; });
    for (int i = 0; i < castlingCount[colour]; ++i) {
      const int file = castlingFiles[colour][i];
      if (standard)
        castling += colour == WHITE ? (file == 7 ? 'K' : 'Q') : (file == 7 ? 'k' : 'q');
      else
        castling += char((colour == WHITE ? 'A' : 'a') + file);
    }
  }
  fen += castling.empty() ? "-" : castling;

  const int ep = record.stmEp & 127;
  if (ep == RECORD_NO_EP) {
    fen += " -";
  } else {
    if (ep > 63) return false;
    fen += ' ';
    fen += char('a' + fileOf(ep));
    fen += char('1' + rankOf(ep));
  }
  fen += ' ' + std::to_string(record.halfmove) + ' ' + std::to_string(record.fullmove);

  const bool chess960 = !standard;
  if (!fenError(fen, chess960).empty()) return false;
  board = parseFen(fen, chess960);
  return true;
}
