// Shared helpers of the test programs.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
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

// The FEN text of a Board (placement, side, castling, en passant, counters).
inline std::string boardToFen(const Board& board) {
  const std::array<int32_t, 64> mailbox = toMailbox(board);
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const int code = mailbox[rank * 8 + file];
      if (code < 0) {
        ++empty;
        continue;
      }
      if (empty) fen += char('0' + empty);
      empty = 0;
      fen += "PNBRQKpnbrqk"[code];
    }
    if (empty) fen += char('0' + empty);
    if (rank) fen += '/';
  }
  fen += board.sideToMove == WHITE ? " w " : " b ";
  std::string castling;
  if (board.castlingRights & 1) castling += 'K';
  if (board.castlingRights & 2) castling += 'Q';
  if (board.castlingRights & 4) castling += 'k';
  if (board.castlingRights & 8) castling += 'q';
  fen += castling.empty() ? "-" : castling;
  if (board.epFile == 8) fen += " -";
  else fen += std::string(" ") + char('a' + board.epFile) + (board.sideToMove == WHITE ? '6' : '3');
  fen += " " + std::to_string(board.fiftyMoveCounter) + " " + std::to_string(board.moveNumber);
  return fen;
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
  m.epFile = board.epFile;
  m.fiftyMoveCounter = board.fiftyMoveCounter;
  m.moveNumber = board.moveNumber;
  m.zobristKey = computeKey(m);
  return m;
}
