// Shared helpers of the test programs.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/board.h"
#include "board/fen.h"
#include "movegen/movegen.h"
#include "uci/uci_state.h"

// The engine state the tables were built for (the command loop's own record).
UciState& engineState();

inline std::string testDataPath(const std::string& name) { return std::string(KORVANE_TEST_DATA_DIR) + "/" + name; }

// Lines of a data file without comments and blank lines.
inline std::vector<std::string> readDataLines(const std::string& name) {
  std::ifstream in(testDataPath(name));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

// One line of a perft file: "FEN ;D1 n ;D2 n ...", depths from 1 up.
struct PerftLine {
  std::string fen;
  std::vector<uint64_t> counts;  // counts[d - 1]: leaf nodes at depth d
};

inline std::vector<PerftLine> readPerftLines(const std::string& name) {
  std::vector<PerftLine> lines;
  for (const std::string& text : readDataLines(name)) {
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

// The positions of a perft file.
inline std::vector<std::string> readPerftFens(const std::string& name) {
  std::vector<std::string> fens;
  for (const PerftLine& line : readPerftLines(name)) fens.push_back(line.fen);
  return fens;
}

// Sets a process-wide setting for one scope and puts the old value back,
// also when an assertion leaves the test early.
template <typename T>
struct ScopedSetting {
  T& setting;
  const T saved;
  ScopedSetting(T& target, T value) : setting(target), saved(target) { target = value; }
  ~ScopedSetting() { setting = saved; }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;
};

// The FEN text of a Board (placement, side, castling, en passant, counters).
inline std::string boardToFen(const Board& board, bool chess960 = false) { return toFen(board, chess960); }

// What the search's generator offers the side to move: the evasions in check,
// every pseudo-legal move otherwise.
inline MoveList generatedMoves(const Board& board) {
  MoveList moves;
  if (inCheck(board, board.sideToMove))
    evasions(board, moves, board.sideToMove);
  else
    allMoves(board, moves, board.sideToMove);
  return moves;
}

// Top-to-bottom mirror with colours and side to move swapped.
inline Board mirrorBoard(const Board& board) {
  Board m{};
  for (int colour = 0; colour < 2; ++colour) {
    for (int type = 0; type < 6; ++type) m.pieces[colour ^ 1][type] = __builtin_bswap64(board.pieces[colour][type]);
    m.occupancy[colour ^ 1] = __builtin_bswap64(board.occupancy[colour]);
    m.kingSquare[colour ^ 1] = board.kingSquare[colour] ^ 56;
  }
  m.sideToMove = board.sideToMove ^ 1;
  m.castlingRights = uint8_t(((board.castlingRights & 3) << 2) | ((board.castlingRights >> 2) & 3));
  for (int right = 0; right < 4; ++right) m.castlingRookFile[right ^ 2] = board.castlingRookFile[right];
  fillOccupants(m);
  m.epFile = board.epFile;
  m.fiftyMoveCounter = board.fiftyMoveCounter;
  m.moveNumber = board.moveNumber;
  m.zobristKey = computeKey(m);
  return m;
}
