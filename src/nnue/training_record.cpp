#include "nnue/training_record.h"

#include <algorithm>
#include <optional>
#include <string>

#include "board/bitops.h"
#include "board/fen.h"
#include "board/fen_placement.h"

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

namespace {

// A record's pieces on their squares, with what its castling field needs.
struct RecordPieces {
  char squares[64];  // FEN letters, '.' on an empty square
  // Per colour, the files of its castling rooks.
  int castlingFiles[2][8];
  int castlingCount[2] = {0, 0};
  int kingSquare[2] = {-1, -1};
};

// False for a piece code no piece has, or a castling rook off its back rank.
bool readPieces(const TrainingRecord& record, RecordPieces& pieces) {
  std::fill(pieces.squares, pieces.squares + 64, '.');
  int n = 0;
  for (Bitboard occupied = record.occupancy; occupied; occupied &= occupied - 1, ++n) {
    const int square = __builtin_ctzll(occupied);
    const int code = recordCode(record, n);
    const int colour = code >> 3, type = code & 7;
    if (type > RECORD_CASTLING_ROOK) return false;
    if (type == KING) pieces.kingSquare[colour] = square;
    if (type == RECORD_CASTLING_ROOK) {
      if (rankOf(square) != 7 * colour) return false;
      pieces.castlingFiles[colour][pieces.castlingCount[colour]++] = fileOf(square);
    }
    const char letter = "pnbrqkr"[type];
    pieces.squares[square] = colour == WHITE ? char(letter - 'a' + 'A') : letter;
  }
  return true;
}

// Standard chess when every castling rook stands in a corner beside a king
// on the e-file; otherwise Chess960.
bool castlesAsInStandardChess(const RecordPieces& pieces) {
  for (int colour = 0; colour < 2; ++colour)
    for (int i = 0; i < pieces.castlingCount[colour]; ++i)
      if (pieces.kingSquare[colour] != 4 + 56 * colour ||
          (pieces.castlingFiles[colour][i] != 0 && pieces.castlingFiles[colour][i] != 7))
        return false;
  return true;
}

// KQkq in standard chess, otherwise the rooks' file letters of Chess960;
// nothing for a colour with more than two castling rooks.
std::optional<std::string> castlingField(RecordPieces& pieces, bool standard) {
  std::string castling;
  for (int colour = 0; colour < 2; ++colour) {
    int* files = pieces.castlingFiles[colour];
    const int count = pieces.castlingCount[colour];
    if (count > 2) return std::nullopt;
    // Shredder letters, the h-side rook first as FEN writes K before Q.
    std::sort(files, files + count, [](int a, int b) { return a > b; });
    for (int i = 0; i < count; ++i) {
      if (standard)
        castling += colour == WHITE ? (files[i] == 7 ? 'K' : 'Q') : (files[i] == 7 ? 'k' : 'q');
      else
        castling += char((colour == WHITE ? 'A' : 'a') + files[i]);
    }
  }
  return castling.empty() ? "-" : castling;
}

// The en-passant square, or nothing for one off the board.
std::optional<std::string> enPassantField(const TrainingRecord& record) {
  const int ep = record.stmEp & 127;
  if (ep == RECORD_NO_EP) return "-";
  if (ep > 63) return std::nullopt;
  return std::string{char('a' + fileOf(ep)), char('1' + rankOf(ep))};
}

}  // namespace

// Through a FEN, so that the FEN reader's checks decide what is a position.
bool unpackTrainingRecord(const TrainingRecord& record, Board& board) {
  if (__builtin_popcountll(record.occupancy) > 32) return false;
  RecordPieces pieces;
  if (!readPieces(record, pieces)) return false;
  const bool standard = castlesAsInStandardChess(pieces);
  const std::optional<std::string> castling = castlingField(pieces, standard);
  const std::optional<std::string> enPassant = enPassantField(record);
  if (!castling || !enPassant) return false;

  const std::string fen = fenPlacement(pieces.squares) + (recordSideToMove(record) == WHITE ? " w " : " b ") +
                          *castling + ' ' + *enPassant + ' ' + std::to_string(record.halfmove) + ' ' +
                          std::to_string(record.fullmove);
  const bool chess960 = !standard;
  if (!fenError(fen, chess960).empty()) return false;
  board = parseFen(fen, chess960);
  return true;
}
