// The late-move reduction and late-move count tables.
#pragma once

// Late-move reductions by [depth][moves searched], both capped at the last row.
constexpr int REDUCTION_TABLE_SIZE = 64;
extern int reductionTable[REDUCTION_TABLE_SIZE][REDUCTION_TABLE_SIZE];
extern const int lateMoveCounts[2][13];

void initReductionTable();
