// FEN input and UCI move text.
#pragma once

#include <string>

#include "board/board.h"

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// In Chess960 (the UCI_Chess960 option) the castling field may name the
// rooks: KQkq mean the outermost rook on that side of the king (X-FEN), file
// letters the rook on that file (Shredder-FEN, A-H for White, a-h for Black),
// and the two may be mixed. In standard chess only KQkq, meaning the rooks
// in the corners, or - are read.

// Reads text as written, without any check; see fenError for the checks.
Board parseFen(const std::string& text, bool chess960 = false);

// Empty when text is a FEN the engine can work with; otherwise a short reason
// naming the bad field. Checks the form of every field and the facts the
// engine relies on (one king a side, sane piece counts, no pawn on the first
// or last rank, castling rights with their king and rook, an en-passant
// square on the rank behind a pawn that has just advanced two squares, the
// side not to move not in check).
std::string fenError(const std::string& text, bool chess960 = false);

// The FEN of board. Its castling field is KQkq in standard chess and holds
// the rooks' file letters in Chess960 (Shredder-FEN, such as HAha): one form
// throughout, whatever form the position was given in.
std::string toFen(const Board& board, bool chess960 = false);

struct ParsedMove {
  Move move;
  bool reversible;
};

// The move text denotes for board's side to move; no legality check.
// Castling is the king's two-square move in standard chess (e1g1) and the
// king taking its own rook in Chess960 (e1h1); written the other way it
// reads as a plain king move, which is not legal. A castling right whose king
// is off the e-file or whose rook is off its corner (a Chess960 position kept
// after leaving Chess960) is written as the king taking its rook in both.
ParsedMove parseMove(const Board& board, const std::string& text, bool chess960 = false);

// Whether text has the form of a coordinate move: two squares a1..h8 and, as
// a fifth character, an optional promotion letter n, b, r or q.
bool isMoveText(const std::string& text);

// Castling as in standard chess.
std::string moveToText(Move move);
// Castling in the form of the mode, as parseMove reads it; board is the position of the move or any
// position before it, since a rook keeps its castling file while the right lasts.
std::string moveToText(const Board& board, Move move, bool chess960);

template <typename Line>
std::string lineToText(const Line& line) {
  std::string text = moveToText(line.moves[0]);
  for (int i = 1; i < line.count; ++i) {
    text += ' ';
    text += moveToText(line.moves[i]);
  }
  return text;
}

// The moves of a line played from root.
template <typename Line>
std::string lineToText(const Board& root, const Line& line, bool chess960) {
  std::string text = moveToText(root, line.moves[0], chess960);
  for (int i = 1; i < line.count; ++i) {
    text += ' ';
    text += moveToText(root, line.moves[i], chess960);
  }
  return text;
}
