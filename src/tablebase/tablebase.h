// Placeholder tablebase prober until the real one lands: no tables.
#pragma once

#include <cstdint>
#include <string>

#include "board/board.h"

extern int maxTablebasePieces;

void loadTablebases(const std::string& path);
int probeWdl(const Board& board, int& success);
int probeDtz(const Board& board, int& success);
void rankRootMoves(const Board& board, MoveList& rootMoves, const uint64_t* historyKeys, int historyCount,
                   int& tbProbeLimit, int32_t& tbRootValue, bool& tbRootHit, uint64_t& tbHits);
