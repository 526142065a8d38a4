// FEN input and UCI move text.
#pragma once

#include <string>

#include "board/board.h"

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Reads text as written, without any check; see fenError for the checks.
Board parseFen(const std::string& text);

// Empty when text is a FEN the engine can work with; otherwise a short reason
// naming the bad field. Checks the form of every field and the facts the
// engine relies on (one king a side, sane piece counts, no pawn on the first
// or last rank, castling rights with their king and rook, an en-passant file
// behind a pawn that has just advanced two squares, the side not to move not
// in check).
std::string fenError(const std::string& text);

struct ParsedMove {
  Move move;
  bool reversible;
};

// The move text denotes for board's side to move; no legality check.
ParsedMove parseMove(const Board& board, const std::string& text);

// Whether text has the form of a coordinate move: two squares a1..h8 and, as
// a fifth character, an optional promotion letter n, b, r or q.
bool isMoveText(const std::string& text);

std::string moveToText(Move move);

template <typename Line>
std::string lineToText(const Line& line) {
  std::string text = moveToText(line.moves[0]);
  for (int i = 1; i < line.count; ++i) {
    text += ' ';
    text += moveToText(line.moves[i]);
  }
  return text;
}
