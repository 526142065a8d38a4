/*
 * Checks reading and validating FEN, writing its placement field, and converting moves to and from
 * text, mostly through tables of small positions. parseFen builds a Board and tolerates some input
 * that fenError refuses; fenError returns an empty string for an accepted FEN and otherwise a
 * message describing the fault. The move tests compare codes built with makeMoveCode against
 * parsed and printed text. Squares run from a1 = 0 to h8 = 63, so e2 is 12 and e7 is 52.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "board/fen.h"
#include "board/fen_placement.h"
#include "support/test_support.h"

namespace {

// With five or seven fields the counters fall back to 0 and 1, even where a number is readable:
// the 5 in the second FEN is not taken as a half-move count.
TEST(Fen, CountersNeedExactlySixFields) {
  for (const char* fen :
       {"4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4K3 w - - 5", "4k3/8/8/8/8/8/8/4K3 w - - 5 9 x"}) {
    const Board board = parseFen(fen);
    EXPECT_EQ(board.fiftyMoveCounter, 0) << fen;
    EXPECT_EQ(board.moveNumber, 1) << fen;
  }
  const Board six = parseFen("4k3/8/8/8/8/8/8/4K3 w - - 12 40");
  EXPECT_EQ(six.fiftyMoveCounter, 12);
  EXPECT_EQ(six.moveNumber, 40);
}

// A counter is kept exactly as the FEN gives it, or the FEN is refused.
TEST(Fen, CountersAreKeptOrRefused) {
  // The limit is pinned from both sides for each counter: 65279 is kept and 65280 refused. A plus
  // sign and leading zeros are read as plain decimal, so "+7 0010" gives 7 and 10, not octal 8.
  struct Case {
    const char* counters;
    int halfMoves, moveNumber;  // -1: refused
  } cases[] = {
      {"256 1", 256, 1},
      {"300 9000", 300, 9000},
      {"65279 65279", 65279, 65279},
      {"+7 0010", 7, 10},
      {"65280 1", -1, 0},
      {"0 65280", -1, 0},
      {"-1 1", -1, 0},
      {"99999999999999999999 1", -1, 0},
  };
  for (const Case& c : cases) {
    const std::string fen = std::string("4k3/8/8/8/8/8/8/4K3 w - - ") + c.counters;
    if (c.halfMoves < 0) {
      EXPECT_NE(fenError(fen), "") << fen;
      continue;
    }
    EXPECT_EQ(fenError(fen), "") << fen;
    const Board board = parseFen(fen);
    EXPECT_EQ(board.fiftyMoveCounter, c.halfMoves) << fen;
    EXPECT_EQ(board.moveNumber, c.moveNumber) << fen;
  }
}

TEST(Fen, FieldsAreReadLeniently) {
  // The order of the letters does not matter; the one clear bit, bit 1, belongs to the absent Q.
  EXPECT_EQ(parseFen("r3k2r/8/8/8/8/8/8/R3K2R w qKk - 0 1").castlingRights, 0b1101);
  EXPECT_EQ(parseFen("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1").castlingRights, 0);
  // parseFen takes a capital B or the whole word as black, whereas fenError insists on exactly w
  // or b.
  EXPECT_EQ(parseFen("4k3/8/8/8/8/8/8/4K3 B - -").sideToMove, BLACK);
  EXPECT_EQ(parseFen("4k3/8/8/8/8/8/8/4K3 black - -").sideToMove, BLACK);
  // Only the file is kept, 4 for e, so either rank gives the same result even with no pawn to
  // capture. The stored key must equal one computed afresh from the board.
  for (const char* ep : {"e3", "e6"}) {
    const Board board = parseFen(std::string("4k3/8/8/8/8/8/8/4K3 w - ") + ep);
    EXPECT_EQ(board.epFile, 4);
    EXPECT_EQ(board.zobristKey, computeKey(board));
  }
  // A missing king is stored as 64, one past h8, so it can never be mistaken for a real square.
  const Board noKing = parseFen("8/8/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(noKing.kingSquare[BLACK], 64);
}

TEST(Fen, ErrorsNameTheBadField) {
  struct Case {
    const char* fen;
    const char* fragment;  // empty: accepted
  } cases[] = {
      {START_FEN, ""},
      {"4k3/8/8/8/8/8/8/4K3 w - -", ""},
      {"8/8/8/1k6/3Pp3/8/8/4KQ2 b - d3", ""},
      {"4k3/8/8/8/8/8/8/4K3 w -", "four fields"},
      {"4k3/8/8/8/8/8/4K3 w - -", "eight ranks"},
      {"4k3/8/8/8/8/8/8/8/4K3 w - -", "eight ranks"},
      {"4k3/8/8/8/8/8/8/4K4 w - -", "eight squares"},
      {"4k3/8/8/8/8/8/8/4X3 w - -", "unknown character"},
      {"4k3/8/8/8/8/8/8/4K3 w - x3", "en-passant"},
      {"4k3/8/8/8/8/8/8/4K3 W - -", "side to move must be w or b"},
      {"4k3/8/8/8/8/8/8/4K3 x - -", "side to move must be w or b"},
      {"4k3/8/8/8/8/8/8/4K3 w - - a b", "counters"},
      {"8/8/8/8/8/8/8/4K3 w - -", "one black king"},
      {"4k3/8/8/8/8/8/8/3KK3 w - -", "one white king"},
      {"4k3/8/8/8/8/N7/PPPPPPPP/NNNNKNNN w - -", "more than 16 white pieces"},
      {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - -", "more than 8 white pawns"},
      {"P3k3/8/8/8/8/8/8/4K3 w - -", "first or last rank"},
      {"4k3/8/8/8/8/8/8/4K3 w K -", "castling right K"},
      {"r3k3/8/8/8/8/8/8/4K3 w q -", ""},
      {"4k3/8/8/8/8/8/8/4K3 w - e6", "just advanced"},
      {"4k3/8/8/4p3/8/8/8/4K3 w - e6", ""},
      {"4k3/4p3/8/4p3/8/8/8/4K3 w - e6", "just advanced"},
      {"4k3/8/8/8/8/8/8/4R1K1 w - -", "not to move in check"},
      {"4k3/4Q3/8/8/8/8/8/4K3 b - -", ""},
  };
  for (const Case& c : cases) {
    const std::string error = fenError(c.fen);
    // An accepted FEN needs its own comparison: find returns 0 for an empty fragment, so the
    // search below would pass on any message.
    if (*c.fragment == 0)
      EXPECT_EQ(error, "") << c.fen;
    else
      EXPECT_NE(error.find(c.fragment), std::string::npos) << c.fen << " gave '" << error << "'";
  }
}

TEST(Fen, PlacementFieldFromSquares) {
  struct Case {
    std::vector<std::pair<int, char>> pieces;  // square (a1 = 0), letter
    const char* field;
  };
  const Case cases[] = {
      {{}, "8/8/8/8/8/8/8/8"},
      {{{0, 'K'}, {63, 'k'}}, "7k/8/8/8/8/8/8/K7"},
      {{{7, 'R'}, {56, 'r'}}, "r7/8/8/8/8/8/8/7R"},
      // Runs of empty squares between pieces, and pieces side by side.
      {{{27, 'p'}, {28, 'P'}, {33, 'N'}, {38, 'q'}}, "8/8/8/1N4q1/3pP3/8/8/8"},
  };
  // The array starts at a1 but the field starts at rank 8. In the last case b5 (33) and g5 (38)
  // leave gaps of one, four and one squares, giving 1N4q1.
  for (const Case& c : cases) {
    char squares[64];
    std::fill(squares, squares + 64, '.');
    for (const auto& [square, letter] : c.pieces) squares[square] = letter;
    EXPECT_EQ(fenPlacement(squares), c.field);
  }
  // Every square filled: no digits at all.
  const std::string full(64, 'P');
  EXPECT_EQ(fenPlacement(full.data()), "PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP");
}

TEST(Fen, EveryPerftPositionIsAccepted) {
  for (const std::string& fen : readPerftFens("perft.epd")) {
    EXPECT_EQ(fenError(fen), "") << fen;
  }
}

TEST(MoveText, ParseKindsAndReversibility) {
  const Board board = parseFen("3r3k/4P3/8/3pP3/8/8/8/4K1NR w K d6 0 1");
  // Castling, promotions and en passant count as irreversible. The king step e1f1 counts as
  // reversible although White still holds the K right. Promotion codes depend on capture as well
  // as piece: 11 is a queen without capture, 12 a knight with one.
  struct Case {
    const char* text;
    Move move;
    bool reversible;
  } cases[] = {
      {"e1g1", 0x2184, false},
      {"e7e8q", makeMoveCode(52, 60, 11), false},
      {"e7d8n", makeMoveCode(52, 59, 12), false},
      {"e5d6", makeMoveCode(36, 43, KIND_EN_PASSANT), false},
      {"g1f3", makeMoveCode(6, 21, KIND_QUIET), true},
      {"e1f1", makeMoveCode(4, 5, KIND_QUIET), true},
  };
  for (const Case& c : cases) {
    const ParsedMove parsed = parseMove(board, c.text);
    EXPECT_EQ(parsed.move, c.move) << c.text;
    EXPECT_EQ(parsed.reversible, c.reversible) << c.text;
  }
  // En passant is recognised by shape alone, even without an en-passant file.
  const Board noEp = parseFen("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(parseMove(noEp, "e5d6").move, makeMoveCode(36, 43, KIND_EN_PASSANT));
  EXPECT_EQ(parseMove(startPosition, "e2e4").move, makeMoveCode(12, 28, KIND_DOUBLE_PUSH));
  EXPECT_FALSE(parseMove(startPosition, "e2e4").reversible);
}

TEST(MoveText, PrintingMovesAndLines) {
  EXPECT_EQ(moveToText(makeMoveCode(6, 21, KIND_QUIET)), "g1f3");
  EXPECT_EQ(moveToText(makeMoveCode(52, 59, 12)), "e7d8n");
  EXPECT_EQ(moveToText(MOVE_NONE), "a1a1");
  // lineToText has to be a template for this unnamed type to reach it; it needs just a count and
  // an array of moves.
  struct {
    int32_t count = 3;
    Move moves[3] = {makeMoveCode(12, 28, 1), makeMoveCode(52, 36, 1), makeMoveCode(6, 21, 0)};
  } line;
  EXPECT_EQ(lineToText(line), "e2e4 e7e5 g1f3");
  for (const char* text : {"e2e4", "a7a8q", "h1h8"}) EXPECT_TRUE(isMoveText(text)) << text;
  // In turn: too short, a bad promotion letter, a file past h, a rank below 1, a capital promotion
  // letter, and too long.
  for (const char* text : {"e2e", "e2e4x", "i2i4", "e0e4", "e7e8Q", "e2e4e5"}) EXPECT_FALSE(isMoveText(text)) << text;
}

}  // namespace
