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

// While no search runs (a new game): a table file that has shrunk since it
// was mapped is let go, so that no probe reads past its end, and the next
// probe of its material maps it anew, reporting it when it is damaged.
void recheckTablebaseFiles();

// Win/draw/loss for the side to move. A blessed loss and a cursed win are a
// loss and a win that the fifty-move rule turns into draws.
enum Wdl : int { WDL_LOSS = -2, WDL_BLESSED_LOSS = -1, WDL_DRAW = 0, WDL_CURSED_WIN = 1, WDL_WIN = 2 };

// Syzygy50MoveRule: false counts cursed wins and blessed losses as wins and
// losses, as if the fifty-move rule did not hold. Set while no search runs.
extern bool syzygy50MoveRule;

// A probed result as the search counts it under syzygy50MoveRule.
inline int countedWdl(int wdl) {
  if (syzygy50MoveRule || wdl == WDL_DRAW) return wdl;
  return wdl > 0 ? WDL_WIN : WDL_LOSS;
}

// How a probe went.
enum ProbeOutcome : int {
  PROBE_OTHER_SIDE = -1,  // inside the DTZ probe: the table stores the other side to move
  PROBE_FAILED = 0,       // the value means nothing
  PROBE_FROM_TABLE = 1,
  PROBE_BY_CAPTURE = 2,  // exact because a capture or an en-passant capture achieves it
};

Wdl probeWdl(const Board& board, ProbeOutcome& success);

// Distance to zeroing for the side to move (positive: wins, negative: loses,
// 0: draw; beyond 100 plies the fifty-move rule turns the result into a
// draw). success PROBE_FAILED means failure.
int probeDtz(const Board& board, ProbeOutcome& success);

// Root step of a search: keeps the root moves that preserve the tablebase
// result and sets the value the search reports. On entry tbProbeLimit holds
// the most pieces to probe (at most maxTablebasePieces), tbRootValue 0 and tbRootHit false. historyKeys and
// historyCount are the game history before the root. rootMoves may hold only
// some of the legal moves (a client's restriction): then the best of those
// sets the value, whatever the root's own result.
void rankRootMoves(const Board& board, MoveList& rootMoves, const uint64_t* historyKeys, int historyCount,
                   int& tbProbeLimit, int32_t& tbRootValue, bool& tbRootHit, uint64_t& tbHits);
