// Position indexing: the order in which a table stores its positions, with
// board symmetries removed (eightfold without pawns, left-right with pawns).
#pragma once

#include <cstdint>

#include "tablebase/index_tables.h"
#include "tablebase/tb_types.h"

// Built by initTablebaseIndexing.
extern uint64_t binomial[5][64];  // binomial[k][n] = choose(n, k + 1)
extern uint64_t leadingPawnIndex[5][24];
extern uint64_t leadingPawnFactor[5][4];

// Builds binomial, leadingPawnIndex and leadingPawnFactor; later calls do nothing.
void initTablebaseIndexing();

// Group sizes of one stored side, from its piece list.
void pieceTableGroups(TableSection& section, int side, int pieceCount, int encodingKind);
void pawnTableGroups(TableSection& section, int side, int pieceCount, int leadingPawns, int otherPawns);

// Index factors of one stored side; the number of positions, or 0 when the
// orders do not fit the groups (a corrupt header).
uint64_t pieceTableFactors(TableSection& section, int side, int pieceCount, int order, int encodingKind);
uint64_t pawnTableFactors(TableSection& section, int side, int pieceCount, int order, int order2, int file);

// squares are mirrored and sorted in place.
uint64_t pieceTableIndex(const TableSection& section, int side, int pieceCount, int encodingKind, int* squares);
uint64_t pawnTableIndex(const TableSection& section, int side, int pieceCount, int leadingPawns, int otherPawns,
                        int* squares);

// Moves the leading pawn with the smallest pawnFileRankIndex to the front;
// the file section 0..3 it selects.
int leadingPawnFile(int* squares, int leadingPawns);
