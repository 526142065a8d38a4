// Win/draw/loss probing, and the position-to-table steps it shares with the
// distance-to-zero probe.
#pragma once

#include <cstdint>
#include <string>

#include "board/board.h"
#include "tablebase/tablebase.h"
#include "tablebase/tb_types.h"

// The board's material key; swapColours hashes white's pieces with black's
// keys and the reverse (the key of the colour-reversed material).
uint64_t materialKeyOf(const Board& board, bool swapColours);

// How a board meets a table: which stored side it reads, and the colour and
// square flips that turn the board into the table's orientation.
struct TableView {
  int side;
  int colourFlip;  // 0 or 8, applied to piece codes
  int squareFlip;  // 0 or 0x38, applied to squares of tables with pawns
};

TableView orientTable(const Board& board, uint64_t tableKey, uint64_t boardKey, bool symmetric);

// The file name of a table for board; whiteFirst when white is the side
// written first (the table's key is the board's own key).
std::string tableNameOf(const Board& board, bool whiteFirst);

// The board's pieces counted per piece code in the table's colours.
void tableCodeCounts(const Board& board, bool whiteFirst, uint8_t counts[16]);

// Writes the squares of the table's pieces in its index order; the file
// section that holds the position (0 without pawns), or -1 when the board
// does not match the piece list.
int gatherSquares(const Board& board, const TableShape& shape, const TableSection* sections, const TableView& view,
                  int* squares);

uint64_t positionIndex(const TableShape& shape, const TableSection& section, int side, int* squares);

// The captures probed by the capture search: king, pawn (with promotions and
// en passant) and piece captures of the side to move.
void tablebaseCaptures(const Board& board, MoveList& list);

// -2..2 straight from the table. On failure sets success to 0 and returns 0;
// otherwise leaves success unchanged.
int readWdlValue(const Board& board, ProbeOutcome& success);

// Alpha-beta over captures with the table value as stand-pat.
int probeCaptures(const Board& board, int alpha, int beta, ProbeOutcome& success);
