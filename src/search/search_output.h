// The info and bestmove lines of the search, written whole through writeLine.
#pragma once

#include <string>

#include "search/search.h"

struct SearchTotals {
  uint64_t nodes;
  uint64_t tbHits;
  int selDepth;
};

// Sums of every search thread's counters (read while they change).
SearchTotals searchTotals();

// " mate n" or " cp c", the same for exact and bound lines.
std::string scoreText(int score, int32_t tbRootValue, bool tbRootHit);

// Each info line with statistics returns the node total it shows. With more
// than one line, result and bound lines name their line.
// A mate score's line is printed as far as the mate, with the table's moves
// where the principal variation stops short of it.
uint64_t printResultLine(const Board& root, int depth, int line, int score, int64_t elapsed,
                         const PrincipalVariation& pv, int32_t tbRootValue, bool tbRootHit);
uint64_t printBoundLine(const Board& root, int depth, int line, int score, bool lowerBound, int64_t elapsed,
                        const PrincipalVariation& pv, int32_t tbRootValue, bool tbRootHit);
uint64_t printInterruptedLine(int depth, int64_t elapsed);
void printCurrentMoveLine(const Board& root, int depth, Move move, int moveNumber, int64_t elapsed);
void printBestMove(const Board& root, Move bestMove, Move ponderMove);
