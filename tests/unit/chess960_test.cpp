#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "board/attacks.h"
#include "board/bitops.h"
#include "board/fen.h"
#include "movegen/checks.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "search/search.h"
#include "support/search_support.h"
#include "support/test_support.h"
#include "uci/command_loop.h"
#include "uci/commands.h"

namespace {

struct PerftLine {
  std::string fen;
  std::vector<uint64_t> counts;  // counts[d - 1] for depth d
};

std::vector<PerftLine> perft960Lines() {
  std::vector<PerftLine> lines;
  for (const std::string& text : readDataLines("perft960.epd")) {
    const size_t cut = text.find(" ;");
    PerftLine line{text.substr(0, cut), {}};
    std::istringstream counts(text.substr(cut));
    std::string depth;
    uint64_t nodes;
    while (counts >> depth >> nodes) line.counts.push_back(nodes);
    lines.push_back(line);
  }
  return lines;
}

void runPerft960(uint64_t above, uint64_t atMost) {
  const std::vector<PerftLine> lines = perft960Lines();
  ASSERT_EQ(lines.size(), 96u);
  for (const PerftLine& line : lines) {
    ASSERT_EQ(fenError(line.fen, true), "") << line.fen;
    const Board board = parseFen(line.fen, true);
    for (size_t d = 0; d < line.counts.size(); ++d) {
      if (line.counts[d] <= above || line.counts[d] > atMost) continue;
      uint64_t captures = 0;
      EXPECT_EQ(perft(board, board.sideToMove, int(d) + 1, captures), line.counts[d]) << line.fen << " depth " << d + 1;
    }
  }
}

TEST(Chess960Perft, PublishedCountsUpToHalfAMillionNodes) { runPerft960(0, 500000); }

TEST(DeepChess960Perft, PublishedCountsAboveHalfAMillionNodes) { runPerft960(500000, UINT64_MAX); }

// The Shredder field of a position rewritten in X-FEN: KQkq for the outermost
// rook on each side of its king, the file letter only for an inner rook.
std::string xFenOf(const std::string& shredderFen) {
  const Board board = parseFen(shredderFen, true);
  std::string field;
  for (int right = 0; right < 4; ++right) {
    if (!(board.castlingRights & (1 << right))) continue;
    const int colour = right >> 1, rookFile = board.castlingRookFile[right];
    const int king = fileOf(board.kingSquare[colour]);
    const Bitboard backRank = colour == WHITE ? RANK_1 : RANK_8;
    bool outermost = true;
    for (Bitboard rooks = board.pieces[colour][ROOK] & backRank; rooks;) {
      const int file = fileOf(popLowest(rooks));
      if (right & 1 ? file < rookFile : file > rookFile && file > king) outermost = false;
    }
    const char letter = outermost ? "KQ"[right & 1] : char('A' + rookFile);
    field += colour == WHITE ? letter : char(letter - 'A' + 'a');
  }
  std::istringstream in(shredderFen);
  std::string placement, side, castling, rest;
  in >> placement >> side >> castling;
  std::getline(in, rest);
  return placement + " " + side + " " + (field.empty() ? "-" : field) + rest;
}

TEST(Chess960Fen, XFenAndShredderFenGiveTheSamePositionAndCounts) {
  for (const PerftLine& line : perft960Lines()) {
    const std::string xFen = xFenOf(line.fen);
    ASSERT_EQ(fenError(xFen, true), "") << xFen;
    const Board shredder = parseFen(line.fen, true), x = parseFen(xFen, true);
    EXPECT_EQ(std::memcmp(&shredder, &x, sizeof(Board)), 0) << xFen;
    uint64_t captures = 0;
    EXPECT_EQ(perft(x, x.sideToMove, 3, captures), line.counts[2]) << xFen;
    EXPECT_EQ(boardToFen(x, true), line.fen);
  }
  // Inner rooks, which X-FEN names by their file among KQkq.
  struct Case {
    const char* shredder;
    const char* xFen;
    uint64_t depth4;
  } cases[] = {
      {"1r2k1rr/pppppppp/8/8/8/8/PPPPPPPP/1R2K1RR w GBgb - 0 1",
       "1r2k1rr/pppppppp/8/8/8/8/PPPPPPPP/1R2K1RR w GQgq - 0 1", 314964},
      {"rr2k2r/8/8/8/8/8/8/RR2K2R w HBhb - 0 1", "rr2k2r/8/8/8/8/8/8/RR2K2R w KBkb - 0 1", 776624},
      {"4k3/8/8/8/8/8/8/4KR1R w F - 0 1", "4k3/8/8/8/8/8/8/4KR1R w F - 0 1", 8470},
  };
  for (const Case& c : cases) {
    const Board shredder = parseFen(c.shredder, true), x = parseFen(c.xFen, true);
    EXPECT_EQ(std::memcmp(&shredder, &x, sizeof(Board)), 0) << c.xFen;
    uint64_t captures = 0;
    EXPECT_EQ(perft(x, WHITE, 4, captures), c.depth4) << c.xFen;
    EXPECT_EQ(boardToFen(x, true), c.shredder);
  }
}

// The castling moves among the legal moves, as Chess960 writes them; each
// leaves the king and rook on their destinations and everything else in place.
std::string legalCastlings(const Board& board) {
  std::vector<std::string> texts;
  const int us = board.sideToMove;
  for (const Move m : legalMoves(board, us)) {
    if (!isCastling(m)) continue;
    texts.push_back(moveToText(board, m, true));
    const int right = castlingRightOf(m), rookFrom = castlingRookFrom(board, right);
    Board after = board;
    makeMove(after, m, us);
    EXPECT_EQ(after.pieces[us][KING], squareBit(castlingKingTo(right))) << texts.back();
    EXPECT_EQ(after.pieces[us][ROOK],
              (board.pieces[us][ROOK] & ~squareBit(rookFrom)) | squareBit(castlingRookTo(right)))
        << texts.back();
    EXPECT_EQ(popCount(allPieces(after)), popCount(allPieces(board))) << texts.back();
    EXPECT_EQ(after.castlingRights & (3 << (2 * us)), 0) << texts.back();
    EXPECT_EQ(after.zobristKey, computeKey(after)) << texts.back();
    EXPECT_TRUE(movedConsistently(board, m, after)) << texts.back();
  }
  std::sort(texts.begin(), texts.end());
  std::string joined;
  for (const std::string& t : texts) joined += (joined.empty() ? "" : " ") + t;
  return joined;
}

TEST(Chess960Castling, EdgeCasesGiveTheirLegalCastlings) {
  struct Case {
    const char* fen;
    const char* castlings;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1a1 e1h1"},  // standard squares
      {"rk5r/8/8/8/8/8/8/4K3 b ha - 0 1", "b8a8 b8h8"},       // king next to its a-side rook
      {"4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1h1"},              // the king already on its destination
      {"4k3/8/8/8/8/8/8/1K3R2 w F - 0 1", "b1f1"},            // the rook already on its destination
      {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1"},             // king and rook swap squares
      {"4k3/8/8/8/8/8/8/1RK5 w B - 0 1", "c1b1"},             // king stays, rook jumps over it
      {"4k3/8/8/8/8/8/8/4K1R1 w G - 0 1", "e1g1"},            // the king onto the rook's square
      {"4k3/8/8/8/8/8/8/1R1RK3 w B - 0 1", ""},               // a second rook between them
      {"4k3/8/8/8/8/8/8/4KR1R w F - 0 1", "e1f1"},            // both rooks on one side: the inner
      {"4k3/8/8/8/8/8/8/4KR1R w H - 0 1", ""},                // ... and the outer, blocked by the inner
      {"4k3/8/8/8/8/8/8/4KR1R w K - 0 1", ""},                // X-FEN K is the outer one
      {"4k3/8/8/8/8/8/8/5KRr w G - 0 1", ""},                 // a rook behind attacks the destination
      {"4k3/8/8/8/8/8/8/qR2K3 w B - 0 1", ""},                // a queen behind attacks the destination
      {"3rk3/8/8/8/8/8/8/R3K3 w A - 0 1", ""},                // the king crosses an attacked square
      {"4k3/8/8/8/8/8/8/RN2K3 w A - 0 1", ""},                // the rook's path is blocked
      {"4k3/8/8/8/8/8/8/R3K2r w A - 0 1", ""},                // in check
      {"4k3/8/8/8/8/8/8/2R1K2R w HC - 0 1", "e1c1 e1h1"},     // the rook on the king's destination
      {"4k3/8/8/8/8/8/8/1N2KR2 w F - 0 1", "e1f1"},           // a knight on the a-side is no obstacle
      {"2k5/8/8/8/8/8/8/RBK5 w A - 0 1", ""},                 // a bishop on the rook's path
  };
  for (const Case& c : cases) {
    ASSERT_EQ(fenError(c.fen, true), "") << c.fen;
    EXPECT_EQ(legalCastlings(parseFen(c.fen, true)), c.castlings) << c.fen;
  }
}

// Generation, the legality shortcuts, pseudo-legality of table moves and the
// check test, move by move over Chess960 trees, where castling changes most.
TEST(Chess960Castling, EveryMoveTestAgreesWithTheResultingPosition) {
  int castlings = 0;
  for (const PerftLine& line : perft960Lines()) {
    const Board root = parseFen(line.fen, true);
    for (const Move first : legalMoves(root, root.sideToMove)) {
      Board board = root;
      makeMove(board, first, root.sideToMove);
      const int side = board.sideToMove;
      const MoveList moves = generatedMoves(board);
      CheckInfo info;
      initCheckInfo(info, board);
      for (const Move m : moves) {
        ASSERT_TRUE(isPseudoLegal(board, m)) << boardToFen(board, true) << " " << moveToText(board, m, true);
        Board full = board, shortcut = board;
        const bool legal = tryMove(full, m, side);
        if (!inCheck(board, side)) {
          ASSERT_EQ(tryMoveOutOfCheck(shortcut, m, side), legal);
        }
        if (!legal) continue;
        castlings += isCastling(m);
        ASSERT_EQ(givesCheck(board, info, m), inCheck(full, side ^ 1))
            << boardToFen(board, true) << " " << moveToText(board, m, true);
        ASSERT_EQ(givesCheck(board, m), inCheck(full, side ^ 1));
      }
      // A castling code for a right the position lacks, or of the other side, is refused.
      for (const Move m : {CASTLE_WHITE_KINGSIDE, CASTLE_WHITE_QUEENSIDE, CASTLE_BLACK_KINGSIDE, CASTLE_BLACK_QUEENSIDE,
                           makeMoveCode(board.kingSquare[side], board.kingSquare[side], 2)})
        if (std::find(moves.begin(), moves.end(), m) == moves.end()) {
          ASSERT_FALSE(isPseudoLegal(board, m)) << boardToFen(board, true) << " " << moveToText(m);
        }
    }
  }
  EXPECT_GT(castlings, 100);
}

TEST(Chess960Castling, ARightGoesWithItsRookOnWhateverFile) {
  struct Case {
    const char* fen;
    const char* move;
    int rights;
  } cases[] = {
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "g1g2", 0b1110},  // the h-side rook leaves
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "b1b8", 0b0101},  // rook takes rook on the a-side
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "e1d1", 0b1100},  // the king moves
      {"4k3/8/8/8/8/8/8/R1R1K3 w C - 0 1", "a1a2", 0b0010},          // another rook is not the castling one
      {"4k3/8/8/8/8/8/8/R1R1K3 w C - 0 1", "c1c2", 0b0000},
      {"4k3/8/8/8/8/8/8/R1R1K3 w C - 0 1", "e1c1", 0b0000},  // castling with the inner rook
  };
  for (const Case& c : cases) {
    Board board = parseFen(c.fen, true);
    const Move move = parseMove(board, c.move, true).move;
    ASSERT_TRUE(isLegalMove(board, move)) << c.fen << " " << c.move;
    const Board before = board;
    makeMove(board, move, WHITE);
    EXPECT_EQ(board.castlingRights, c.rights) << c.fen << " " << c.move;
    EXPECT_TRUE(movedConsistently(before, move, board)) << c.move;
  }
}

TEST(Chess960Fen, CastlingFieldsAreReadOrRefused) {
  struct Case {
    const char* fen;
    bool chess960;
    const char* fragment;  // empty: accepted
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K1R1 w G -", true, ""},
      {"4k3/8/8/8/8/8/8/4K1R1 w K -", true, ""},
      {"r1k4r/8/8/8/8/8/8/4K3 w ha -", true, ""},
      {"r1k4r/8/8/8/8/8/8/4K3 w kq -", true, ""},
      {START_FEN, true, ""},
      {"4k3/8/8/8/8/8/8/4K1R1 w Q -", true, "without a white rook on the king's a-side"},
      {"4k3/8/8/8/8/8/8/4K1R1 w H -", true, "without a white rook on h1"},
      {"r1k4r/8/8/8/8/8/8/4K3 w hA -", true, "without a white rook on a1"},
      {"4k3/8/8/8/8/8/8/4K1R1 w GK -", true, "names the white h-side right twice"},
      {"4k3/8/8/8/8/8/4K3/6R1 w G -", true, "without a white king on its back rank"},
      {"4k3/8/8/8/8/8/8/4K1R1 w X -", true, "unexpected character 'X'"},
      {"4k3/8/8/8/8/8/8/4K1R1 w G- -", true, "unexpected character '-'"},
      {"4k3/8/8/8/8/8/8/4K1R1 w G -", false, "unexpected character 'G'"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkqX -", false, "unexpected character 'X'"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w -K -", false, "unexpected character '-'"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KK -", false, "twice"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w HAha -", false, "unexpected character 'H'"},
      {"4k3/8/8/8/8/8/8/4K1R1 w K -", false, "castling right K without its king and rook"},
      {"4k3/8/8/4p3/8/8/8/4K3 w - e6", false, ""},
      {"4k3/8/8/4p3/8/8/8/4K3 w - e9", false, "en-passant"},
      {"4k3/8/8/4p3/8/8/8/4K3 w - e6e", false, "en-passant"},
      {"4k3/8/8/4p3/8/8/8/4K3 w - e3", false, "en-passant"},
      {"4k3/8/8/8/4P3/8/8/4K3 b - e3", true, ""},
  };
  for (const Case& c : cases) {
    const std::string error = fenError(c.fen, c.chess960);
    if (*c.fragment == 0)
      EXPECT_EQ(error, "") << c.fen;
    else
      EXPECT_NE(error.find(c.fragment), std::string::npos) << c.fen << " gave '" << error << "'";
  }
  // X-FEN's letters name the outermost rook; the board keeps its file.
  const Board outer = parseFen("4k3/8/8/8/8/8/8/1R2KR1R w KQ - 0 1", true);
  EXPECT_EQ(outer.castlingRookFile[castlingRight(WHITE, false)], 7);
  EXPECT_EQ(outer.castlingRookFile[castlingRight(WHITE, true)], 1);
  EXPECT_EQ(boardToFen(outer, true), "4k3/8/8/8/8/8/8/1R2KR1R w HB - 0 1");
  EXPECT_EQ(boardToFen(parseFen(START_FEN, true), false), START_FEN);
  // Standard positions read the same in both modes, keys included.
  const Board standard = parseFen(START_FEN), chess960 = parseFen(START_FEN, true);
  EXPECT_EQ(std::memcmp(&standard, &chess960, sizeof(Board)), 0);
}

TEST(Chess960MoveText, CastlingIsWrittenAndReadInTheFormOfTheMode) {
  struct Case {
    const char* fen;
    bool chess960;
    const char* text;
    Move move;  // MOVE_NONE: the text is no legal move
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, "e1g1", CASTLE_WHITE_KINGSIDE},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, "e1c1", CASTLE_WHITE_QUEENSIDE},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, "e1h1", MOVE_NONE},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, "e1h1", CASTLE_WHITE_KINGSIDE},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", true, "e8a8", CASTLE_BLACK_QUEENSIDE},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, "e1g1", MOVE_NONE},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, "e1c1", MOVE_NONE},
      {"4k3/8/8/8/8/8/8/4K1R1 w G - 0 1", true, "e1g1", CASTLE_WHITE_KINGSIDE},
      {"4k3/8/8/8/8/8/8/6KR w H - 0 1", true, "g1h1", makeMoveCode(6, 6, KIND_CASTLING)},
      {"4k3/8/8/8/8/8/8/6KR w H - 0 1", true, "g1f1", makeMoveCode(6, 5, KIND_QUIET)},
      {"4k3/8/8/8/8/8/8/1RK5 w B - 0 1", true, "c1b1", makeMoveCode(2, 2, KIND_CASTLING)},
      {"4k3/8/8/8/8/8/8/4KR2 w F - 0 1", true, "e1f1", makeMoveCode(4, 6, KIND_CASTLING)},
      {"4k3/8/8/8/8/8/8/R1R1K3 w C - 0 1", true, "e1c1", makeMoveCode(4, 2, KIND_CASTLING)},
      {"4k3/8/8/8/8/8/8/R1R1K3 w C - 0 1", true, "e1a1", MOVE_NONE},  // not the castling rook
  };
  for (const Case& c : cases) {
    const Board board = parseFen(c.fen, c.chess960);
    const ParsedMove parsed = parseMove(board, c.text, c.chess960);
    if (c.move == MOVE_NONE) {
      EXPECT_FALSE(isLegalMove(board, parsed.move)) << c.fen << " " << c.text;
      continue;
    }
    EXPECT_EQ(parsed.move, c.move) << c.fen << " " << c.text;
    EXPECT_TRUE(isLegalMove(board, parsed.move)) << c.fen << " " << c.text;
    EXPECT_EQ(parsed.reversible, !isCastling(c.move)) << c.text;
    EXPECT_EQ(moveToText(board, parsed.move, c.chess960), c.text);
  }
  // A line is written from its root, castling of either side included.
  const Board root = parseFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true);
  struct {
    int32_t count = 3;
    Move moves[3] = {CASTLE_WHITE_QUEENSIDE, CASTLE_BLACK_KINGSIDE, makeMoveCode(3, 59, KIND_QUIET)};
  } line;
  EXPECT_EQ(lineToText(root, line, true), "e1a1 e8h8 d1d8");
  EXPECT_EQ(lineToText(root, line, false), "e1c1 e8g8 d1d8");
}

// The engine's commands with UCI_Chess960 on and off.
class Chess960Uci : public ::testing::Test {
 protected:
  void TearDown() override {
    chess960 = false;
    run("position startpos");
  }
  std::string run(const std::string& line) {
    testing::internal::CaptureStdout();
    handleCommand(engineState(), line);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(Chess960Uci, TheOptionIsDeclaredAndSetInAnyCase) {
  const std::string reply = run("uci");
  EXPECT_NE(reply.find("option name ScaleKingSafety type spin default 100 min 0 max 500\n"
                       "option name UCI_Chess960 type check default false\n"),
            std::string::npos)
      << reply;
  EXPECT_EQ(run("setoption name UCI_Chess960 value TRUE"), "");
  EXPECT_TRUE(chess960);
  EXPECT_EQ(run("setoption name uci_chess960 value yes"), "info string Option UCI_Chess960 needs true or false.\n");
  EXPECT_TRUE(chess960);
  EXPECT_EQ(run("setoption name UCI_Chess960 value False"), "");
  EXPECT_FALSE(chess960);
}

TEST_F(Chess960Uci, PositionsAndMovesFollowTheMode) {
  run("position startpos");
  const std::string fen = "position fen bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 0 1";
  // Standard chess refuses the rook letters and keeps the position it had.
  EXPECT_EQ(run(fen), "info string FEN castling field has an unexpected character 'H'\n");
  EXPECT_EQ(std::memcmp(&engineState().position, &startPosition, sizeof(Board)), 0);

  chess960 = true;
  EXPECT_EQ(run(fen), "");
  EXPECT_EQ(boardToFen(engineState().position, true), fen.substr(13));
  // The h1 rook's way to f1 is blocked by the other rook.
  EXPECT_EQ(run(fen + " moves g1h1"), "info string position has an illegal move 'g1h1'\n");
  EXPECT_EQ(run("position fen 4k3/8/8/8/8/8/8/4K1R1 w G - 0 1 moves e1g1 e8d8"), "");
  EXPECT_EQ(boardToFen(engineState().position, true), "3k4/8/8/8/8/8/8/5RK1 w - - 2 2");
  EXPECT_EQ(run("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1g1"),
            "info string position has an illegal move 'e1g1'\n");

  testing::internal::CaptureStderr();
  run("position fen 4k3/8/8/8/8/8/8/R3K1R1 w GA - 0 1");
  boardCommand(engineState());
  const std::string diagram = testing::internal::GetCapturedStderr();
  EXPECT_NE(diagram.find("  abcdefgh\nFen: 4k3/8/8/8/8/8/8/R3K1R1 w GA - 0 1\n"), std::string::npos) << diagram;
}

TEST_F(Chess960Uci, TheSearchFindsAndWritesACastlingMate) {
  // Castling is the only mate: the rook lands on f1, the king's old square.
  chess960 = true;
  const std::vector<std::string> output = searchLines("position fen 4rkr1/4p1p1/8/8/8/8/8/5K1R w H - 0 1", 3);
  EXPECT_NE(lastResult(output).find(" score mate 1 "), std::string::npos) << lastResult(output);
  EXPECT_NE(lastResult(output).find(" pv f1h1"), std::string::npos) << lastResult(output);
  EXPECT_EQ(bestmoveOf(output), "f1h1");
}

}  // namespace
