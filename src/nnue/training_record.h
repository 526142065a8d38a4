// Training records: one position, the search's score of it and the result of
// the game it was played in, in 32 bytes. The layout is marlinformat's (the
// packed board of marlinflow, which bullet reads and converts), so data made
// here also feeds the common GPU trainers. Little-endian throughout; squares
// are 0 = a1 ... 63 = h8.
//
// | bytes | field     | meaning                                                     |
// |-------|-----------|-------------------------------------------------------------|
// | 0-7   | occupancy | every occupied square (White's view, absolute squares)      |
// | 8-23  | pieces    | a 4-bit code per occupied square in increasing square order: |
// |       |           | the n-th set bit of occupancy uses nibble n (low nibble of  |
// |       |           | byte n/2 for even n). Bits 0-2: 0 pawn .. 5 king, 6 a rook  |
// |       |           | that still has its castling right; bit 3: a black piece     |
// | 24    | stmEp     | bit 7: Black to move; bits 0-6: en-passant square, 64 none  |
// | 25    | halfmove  | half-move clock (saturated at 255)                          |
// | 26-27 | fullmove  | full-move number                                            |
// | 28-29 | score     | centipawns from White's point of view                       |
// | 30    | result    | the game's result for White: 0 loss, 1 draw, 2 win          |
// | 31    | extra     | 0                                                           |
#pragma once

#include <cstdint>

#include "board/board.h"

struct TrainingRecord {
  uint64_t occupancy;
  uint8_t pieces[16];
  uint8_t stmEp;
  uint8_t halfmove;
  uint16_t fullmove;
  int16_t score;
  uint8_t result;
  uint8_t extra;
};
static_assert(sizeof(TrainingRecord) == 32, "a training record is 32 bytes on disk");

enum RecordResult : uint8_t { RECORD_BLACK_WIN = 0, RECORD_DRAW = 1, RECORD_WHITE_WIN = 2 };

constexpr uint8_t RECORD_NO_EP = 64;
constexpr uint8_t RECORD_CASTLING_ROOK = 6;  // the piece code of a rook that keeps its castling right

// The record of board with a score in centipawns and a result, both for White.
TrainingRecord packTrainingRecord(const Board& board, int whiteScoreCp, RecordResult whiteResult);

// The position a record holds (castling rights and Chess960 rook files
// included). False, with board unspecified, for a record that holds no
// position the engine accepts.
bool unpackTrainingRecord(const TrainingRecord& record, Board& board);

// The record's pieces without building a Board, for readers such as the
// trainer: fn(square, colour, type) for each occupied square in increasing
// square order, with a castling rook reported as a rook.
template <typename Fn>
void forEachRecordPiece(const TrainingRecord& record, Fn&& fn) {
  uint64_t occupied = record.occupancy;
  for (int n = 0; occupied; ++n, occupied &= occupied - 1) {
    const int square = __builtin_ctzll(occupied);
    const int code = (record.pieces[n / 2] >> (4 * (n & 1))) & 15;
    const int type = code & 7;
    fn(square, code >> 3, type == RECORD_CASTLING_ROOK ? 3 : type);
  }
}

inline int recordSideToMove(const TrainingRecord& record) { return record.stmEp >> 7; }
