// Syzygy endgame tablebases: registry, win/draw/loss and distance-to-zero
// probes, and the ranking of root moves. Tables are registered by
// loadTablebases while no search runs; probing is then safe from any number
// of search threads (probeDtz and rankRootMoves only from the thread that
// prepares the root).
#pragma once

#include <cstdint>
#include <string>

#include "board/board.h"
#include "board/types.h"

// The largest number of pieces (kings included) among registered tables, 0 when none.
extern int maxTablebasePieces;

// Replaces the registry by the tables found under path, a ";"-separated list
// of directories kept exactly as given; empty or "<empty>" only unloads.
void loadTablebases(const std::string& path);

// Win/draw/loss for the side to move, -2..2. success: 0 the probe failed and
// the value means nothing, 1 from the table, 2 exact because a capture or an
// en-passant capture achieves it.
int probeWdl(const Board& board, int& success);

// Distance to zeroing for the side to move (positive: wins, negative: loses,
// 0: draw; beyond 100 plies the fifty-move rule turns the result into a
// draw). success 0 means failure.
int probeDtz(const Board& board, int& success);

// Root step of a search: keeps the root moves that preserve the tablebase
// result and sets the value the search reports. On entry tbProbeLimit holds
// maxTablebasePieces, tbRootValue 0 and tbRootHit false. historyKeys and
// historyCount are the game history before the root.
void rankRootMoves(const Board& board, MoveList& rootMoves, const uint64_t* historyKeys, int historyCount,
                   int& tbProbeLimit, int32_t& tbRootValue, bool& tbRootHit, uint64_t& tbHits);
