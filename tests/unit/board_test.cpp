/*
 * Checks that making a move keeps the fields of a Board in step: piece sets, king squares,
 * castling rights, en passant file, counters and Zobrist key. Most tests parse a FEN, play moves
 * and compare single fields, with computeKey as the independent answer for the incrementally
 * updated key. Two recursive helpers extend the key checks over move trees, and the last test
 * damages a board on purpose to see that movedConsistently notices.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "board/attacks.h"
#include "board/board.h"
#include "board/fen.h"
#include "movegen/movegen.h"
#include "support/test_support.h"

namespace {

// Plays the moves in order, each for the side then to move. Nothing here checks legality, so
// callers must pass moves that are legal in turn.
Board play(const std::string& fen, const std::vector<std::string>& moves) {
  Board board = parseFen(fen);
  for (const std::string& text : moves) makeMove(board, parseMove(board, text).move, board.sideToMove);
  return board;
}

TEST(Board, StartFenIsTheStartPositionBitForBit) {
  const Board board = parseFen(START_FEN);
  // memcmp covers the whole record, so a field added to Board must be filled alike by parseFen and
  // startPosition.
  EXPECT_EQ(0, std::memcmp(&board, &startPosition, sizeof(Board)));
  EXPECT_EQ(startPosition.zobristKey, computeKey(startPosition));
}

TEST(Board, DoublePushSetsTheEnPassantFileUntilTheNextMove) {
  Board board = play(START_FEN, {"e2e4"});
  EXPECT_EQ(board.epFile, 4);
  EXPECT_EQ(board.zobristKey, computeKey(board));
  makeMove(board, parseMove(board, "g8f6").move, BLACK);
  // Files run from 0 to 7, and 8 means that no en passant capture is possible. The move number
  // rises only after Black's move.
  EXPECT_EQ(board.epFile, 8);
  EXPECT_EQ(board.moveNumber, 2);
}

TEST(Board, CastlingMovesKingAndRookAndClearsRights) {
  Board board = parseFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 3 10");
  makeMove(board, CASTLE_WHITE_KINGSIDE, WHITE);
  EXPECT_EQ(board.pieces[WHITE][KING], squareBit(6));
  EXPECT_EQ(board.pieces[WHITE][ROOK], squareBit(0) | squareBit(5));
  // White's rights are the low two bits and Black's the high two, king side first in each pair, so
  // 0b1100 leaves only Black's.
  EXPECT_EQ(board.castlingRights, 0b1100);
  EXPECT_EQ(board.fiftyMoveCounter, 4);
  EXPECT_EQ(board.kingSquare[WHITE], 6);
  EXPECT_EQ(board.zobristKey, computeKey(board));
  makeMove(board, CASTLE_BLACK_QUEENSIDE, BLACK);
  EXPECT_EQ(board.pieces[BLACK][KING], squareBit(58));
  EXPECT_EQ(board.pieces[BLACK][ROOK], squareBit(59) | squareBit(63));
  EXPECT_EQ(board.castlingRights, 0);
  EXPECT_EQ(board.moveNumber, 11);
}

TEST(Board, CastlingRightsFollowKingsAndRooks) {
  // All four rights are set at first: K is 1, Q is 2, k is 4 and q is 8. Taking the rook on a8
  // removes 8 from 15 and leaves 0b0111.
  const std::string fen = "r3k2r/8/8/8/8/8/6B1/R3K2R w KQkq - 0 1";
  struct Case {
    std::vector<std::string> moves;
    int rights;
  } cases[] = {
      {{"g2a8"}, 0b0111},                  // capture on a8 clears black's queen side
      {{"a1a2"}, 0b1101},                  // rook leaves a1
      {{"e1f1"}, 0b1100},                  // king move clears both of its rights
      {{"a1a2", "h8h7", "a2a1"}, 0b1001},  // a rook that returns restores nothing
      {{"h1h8"}, 0b1010},                  // rook takes rook: both h-side rights go
  };
  for (const Case& c : cases) {
    const Board board = play(fen, c.moves);
    EXPECT_EQ(board.castlingRights, c.rights) << c.moves[0];
    EXPECT_EQ(board.zobristKey, computeKey(board));
  }
  // The king capturing the rook on h8 after walking there.
  const Board kingCapture = play("4k2r/6K1/8/8/8/8/8/8 w k - 0 1", {"g7h8"});
  EXPECT_EQ(kingCapture.castlingRights, 0);
}

TEST(Board, CountersOfPawnMovesPromotionsAndCastling) {
  // The half-move clock starts at 7: the promotion, a pawn move, resets it to 0, while castling
  // counts on to 8. The move number stays 30 because White moved.
  Board board = parseFen("4k3/P7/8/8/8/8/8/4K2R w K - 7 30");
  Board promoted = board;
  makeMove(promoted, parseMove(promoted, "a7a8q").move, WHITE);
  EXPECT_EQ(promoted.fiftyMoveCounter, 0);
  EXPECT_EQ(promoted.pieces[WHITE][QUEEN], squareBit(56));
  EXPECT_EQ(promoted.pieces[WHITE][PAWN], 0u);
  EXPECT_EQ(promoted.moveNumber, 30);
  Board castled = board;
  makeMove(castled, CASTLE_WHITE_KINGSIDE, WHITE);
  EXPECT_EQ(castled.fiftyMoveCounter, 8);
}

TEST(Board, EnPassantRemovesThePassedPawn) {
  const Board board = play("4k3/3p4/8/2P5/8/8/8/4K3 b - - 0 1", {"d7d5", "c5d6"});
  EXPECT_EQ(board.pieces[BLACK][PAWN], 0u);
  // The capturing pawn lands on d6 (43), but the pawn it takes stood on d5, so clearing only the
  // destination square would leave that pawn behind.
  EXPECT_EQ(board.pieces[WHITE][PAWN], squareBit(43));
  EXPECT_EQ(board.zobristKey, computeKey(board));
}

TEST(Board, NullMoveRoundTripRestoresTheRecord) {
  for (const char* fen : {START_FEN, "4k3/3p4/8/2P5/8/8/8/4K3 b - - 0 1"}) {
    Board board = parseFen(fen);
    if (board.sideToMove == BLACK) makeMove(board, parseMove(board, "d7d5").move, BLACK);
    const Board before = board;
    // makeNullMove clears the en passant file, so the caller has to keep it and hand it back to
    // unmakeNullMove. The second position has the d-file set after d7d5, the first has none.
    const uint16_t saved = board.epFile;
    makeNullMove(board);
    EXPECT_EQ(board.epFile, 8);
    EXPECT_EQ(board.zobristKey, computeKey(board));
    EXPECT_EQ(board.moveNumber, before.moveNumber);
    EXPECT_EQ(board.fiftyMoveCounter, before.fiftyMoveCounter);
    unmakeNullMove(board, saved);
    EXPECT_EQ(0, std::memcmp(&board, &before, sizeof(Board)));
  }
}

TEST(Board, PieceTypeOnAndMailbox) {
  EXPECT_EQ(pieceTypeOn(startPosition, WHITE, 4), KING);
  // The white king stands on e1, but the lookup is per colour, so asking for Black gives -1.
  EXPECT_EQ(pieceTypeOn(startPosition, BLACK, 4), -1);
  EXPECT_EQ(pieceTypeOn(startPosition, BLACK, 59), QUEEN);
  const auto mailbox = toMailbox(startPosition);
  EXPECT_EQ(mailbox[0], ROOK);
  // The mailbox stores White's types as they are, Black's with 6 added, and -1 for an empty
  // square.
  EXPECT_EQ(mailbox[60], 6 + KING);
  EXPECT_EQ(mailbox[35], -1);

  // The short form agrees wherever the colour has a piece, of every type.
  for (const char* fen :
       {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "8/2Q3p1/1n2k3/3b4/4B3/1R6/3K1r2/q7 b - - 0 1"}) {
    const Board board = parseFen(fen);
    for (int colour = 0; colour < 2; ++colour)
      for (int square = 0; square < 64; ++square)
        if (board.occupancy[colour] & squareBit(square)) {
          EXPECT_EQ(occupiedPieceType(board, colour, square), pieceTypeOn(board, colour, square)) << fen << square;
        }
  }
}

// Every node of a few perft trees: the incremental key equals the key from scratch.
void checkKeys(const Board& board, int depth) {
  // A failed ASSERT leaves only this call, so the callers go on with their remaining moves and one
  // fault can be reported many times.
  ASSERT_EQ(board.zobristKey, computeKey(board)) << boardToFen(board);
  if (depth == 0) return;
  MoveList list;
  allMoves(board, list, board.sideToMove);
  for (const Move move : list) {
    Board copy = board;
    // allMoves also yields moves that leave the king in check; tryMove refuses those, and their
    // subtrees are skipped.
    if (tryMove(copy, move, board.sideToMove)) checkKeys(copy, depth - 1);
  }
}

// The reckoned key of every move equals the key after it, castling-right changes
// aside, and the reckoned key of a null move from each child equals its key.
void checkKeyAfterMove(const Board& board, int depth) {
  if (depth == 0) return;
  MoveList list;
  allMoves(board, list, board.sideToMove);
  for (const Move move : list) {
    Board copy = board;
    if (!tryMove(copy, move, board.sideToMove)) continue;
    uint64_t expected = copy.zobristKey;
    // keyAfterMove leaves the old rights in the key. XORing both entries takes the new rights out
    // of the child's key and puts the old ones back, for example 12 out and 15 in after White
    // castles.
    if (copy.castlingRights != board.castlingRights)
      expected ^= zobristKeys[ZOBRIST_CASTLING_INDEX + board.castlingRights] ^
                  zobristKeys[ZOBRIST_CASTLING_INDEX + copy.castlingRights];
    ASSERT_EQ(keyAfterMove(board, move), expected) << boardToFen(board) << " " << moveToText(move);
    Board passed = copy;
    // The null move is made even when the child is in check, since only keys are compared.
    makeNullMove(passed);
    ASSERT_EQ(keyAfterNullMove(copy), passed.zobristKey) << boardToFen(copy);
    checkKeyAfterMove(copy, depth - 1);
  }
}

TEST(Board, KeyAfterMoveReckonsTheChildKey) {
  for (const char* fen :
       {START_FEN, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", "8/8/8/1k6/3Pp3/8/8/4KQ2 b - d3"})
    checkKeyAfterMove(parseFen(fen), 3);
}

TEST(Board, IncrementalKeyMatchesComputedKeyOverPerftTrees) {
  for (const char* fen :
       {START_FEN, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -"})
    checkKeys(parseFen(fen), 3);
}

// The check that debug builds run after every makeMove sees each kind of
// damage; the key is recomputed after each damage but the first, so that only
// the damage itself can fail the check.
TEST(Board, ConsistencyCheckSeesDamage) {
  // The FEN lacks White's queen-side right, so the rights are 13 and setting them to 15 below
  // brings back a right already lost.
  const Board before = parseFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w Kkq - 3 7");
  for (const char* text : {"e5f7", "a1b1"}) {  // a capture, a quiet move
    const Move move = parseMove(before, text).move;
    Board after = before;
    makeMove(after, move, WHITE);
    // The undamaged board must pass first, or the expected failures below would prove nothing.
    ASSERT_TRUE(movedConsistently(before, move, after)) << text;

    struct Case {
      const char* what;
      // Only lambdas without captures convert to this plain function pointer, which also lets the
      // loop below compare cases.
      void (*damage)(Board&);
    } cases[] = {
        {"key", [](Board& b) { b.zobristKey ^= 1; }},
        {"occupancy", [](Board& b) { b.occupancy[WHITE] ^= squareBit(40); }},
        {"occupant", [](Board& b) { b.occupant[0] = occupantCode(WHITE, QUEEN); }},
        {"two pieces on a square", [](Board& b) { b.pieces[BLACK][PAWN] |= b.pieces[WHITE][QUEEN]; }},
        {"king square", [](Board& b) { b.kingSquare[BLACK] = 59; }},
        {"side to move", [](Board& b) { b.sideToMove = WHITE; }},
        {"a castling right regained", [](Board& b) { b.castlingRights = 15; }},
        {"half-move clock", [](Board& b) { b.fiftyMoveCounter = uint16_t(b.fiftyMoveCounter ^ 1); }},
        {"move number", [](Board& b) { b.moveNumber = 9; }},
    };
    for (const Case& c : cases) {
      Board damaged = after;
      c.damage(damaged);
      // The key case must stay first in the table: recomputing the key there would repair the very
      // damage being tested.
      if (c.damage != cases[0].damage) damaged.zobristKey = computeKey(damaged);
      EXPECT_FALSE(movedConsistently(before, move, damaged)) << text << ": " << c.what;
    }
  }
}

}  // namespace
