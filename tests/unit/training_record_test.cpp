// The training record: positions survive pack and unpack whole (castling
// rights, Chess960 rook files, en passant, clocks), with score and result.
#include <gtest/gtest.h>

#include <cstring>

#include "nnue/training_record.h"
#include "support/test_support.h"

namespace {

struct RoundTrip {
  const char* fen;
  bool chess960;
  int score;
  RecordResult result;
};

const RoundTrip roundTrips[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, 0, RECORD_DRAW},
    {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 17 40", false, -1234, RECORD_BLACK_WIN},
    {"r3k2r/8/8/8/8/8/8/R3K2R w - - 99 300", false, 32767, RECORD_WHITE_WIN},
    // En passant for either side to move.
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", false, 55, RECORD_WHITE_WIN},
    {"rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2", false, -8, RECORD_DRAW},
    // Chess960: rook files away from the corners, a single right, a king on
    // the e-file whose rooks are not in the corners.
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", true, 31, RECORD_DRAW},
    {"2r1kr2/8/8/8/8/8/8/1R2K1R1 w GBf - 0 1", true, 7, RECORD_BLACK_WIN},
    {"rk5r/8/8/8/8/8/8/RK5R b Aa - 3 12", true, -200, RECORD_WHITE_WIN},
    // Many pieces: every nibble of the piece codes in use.
    {"r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 6 5", false, 12, RECORD_DRAW},
};

TEST(TrainingRecord, PackThenUnpackGivesThePositionScoreAndResult) {
  for (const RoundTrip& c : roundTrips) {
    const Board board = parseFen(c.fen, c.chess960);
    const TrainingRecord record = packTrainingRecord(board, c.score, c.result);
    Board back{};
    ASSERT_TRUE(unpackTrainingRecord(record, back)) << c.fen;
    EXPECT_EQ(toFen(back, c.chess960), toFen(board, c.chess960)) << c.fen;
    EXPECT_EQ(back.zobristKey, board.zobristKey) << c.fen;
    EXPECT_EQ(record.score, c.score) << c.fen;
    EXPECT_EQ(record.result, c.result) << c.fen;
    EXPECT_EQ(record.extra, 0);
    EXPECT_EQ(recordSideToMove(record), board.sideToMove);
    int pieces = 0;
    forEachRecordPiece(record, [&](int square, int colour, int type) {
      EXPECT_EQ(board.occupant[square], occupantCode(colour, type)) << c.fen << " square " << square;
      ++pieces;
    });
    EXPECT_EQ(pieces, __builtin_popcountll(allPieces(board)));
  }
}

TEST(TrainingRecord, BytesFollowTheMarlinformatLayout) {
  const Board board = parseFen("4k3/8/8/8/3Pp3/8/8/R3K3 b Q d3 120 61");
  const TrainingRecord record = packTrainingRecord(board, -300, RECORD_WHITE_WIN);
  unsigned char bytes[32];
  std::memcpy(bytes, &record, 32);
  const uint64_t occupancy = 1ULL << 0 | 1ULL << 4 | 1ULL << 27 | 1ULL << 28 | 1ULL << 60;
  uint64_t stored;
  std::memcpy(&stored, bytes, 8);
  EXPECT_EQ(stored, occupancy);
  // a1 castling rook (6), e1 king (5), d4 pawn (0), e4 black pawn (8), e8 black king (13).
  EXPECT_EQ(bytes[8], 0x56);
  EXPECT_EQ(bytes[9], 0x80);
  EXPECT_EQ(bytes[10], 0x0D);
  EXPECT_EQ(bytes[24], 0x80 | 19);  // Black to move, en passant on d3
  EXPECT_EQ(bytes[25], 120);
  EXPECT_EQ(bytes[26] | bytes[27] << 8, 61);
  EXPECT_EQ(int16_t(bytes[28] | bytes[29] << 8), -300);
  EXPECT_EQ(bytes[30], 2);
}

TEST(TrainingRecord, UnpackRefusesRecordsThatHoldNoPosition) {
  const TrainingRecord good = packTrainingRecord(parseFen(START_FEN), 0, RECORD_DRAW);
  TrainingRecord badCode = good;
  badCode.pieces[0] = 0x07;  // piece code 7 does not exist
  TrainingRecord noKing = good;
  noKing.occupancy &= ~(1ULL << 4);  // the white king's square left out
  TrainingRecord badEp = good;
  badEp.stmEp = 70;
  TrainingRecord tooMany = good;
  tooMany.occupancy |= 0xFFFF00000000ULL;  // 48 squares
  Board board;
  for (const TrainingRecord& record : {badCode, noKing, badEp, tooMany})
    EXPECT_FALSE(unpackTrainingRecord(record, board));
}

}  // namespace
