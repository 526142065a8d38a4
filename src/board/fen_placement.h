// The piece-placement field of a FEN, written from a square-by-square
// picture of the board. Header only: the trainer, which does not link the
// engine's core, writes positions with it too.
#pragma once

#include <string>

// squares[0] (a1) to squares[63] (h8) hold the FEN letter of the piece on
// each square and '.' on an empty one.
inline std::string fenPlacement(const char* squares) {
  std::string field;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const char c = squares[rank * 8 + file];
      if (c == '.') {
        ++empty;
        continue;
      }
      if (empty) field += char('0' + empty);
      empty = 0;
      field += c;
    }
    if (empty) field += char('0' + empty);
    if (rank) field += '/';
  }
  return field;
}
