/*
 * Holds the late-move count limits and fills the reduction table that rootSearch indexes by depth
 * and moves searched.
 */
#include "search/reductions.h"

#include <cmath>

#include "search/search_params.h"

int reductionTable[REDUCTION_TABLE_SIZE][REDUCTION_TABLE_SIZE];

// Moves already searched beyond which a move is late, by [improving][depth].
const int lateMoveCounts[2][13] = {{0, 2, 4, 7, 11, 16, 22, 29, 37, 46, 56, 67, 79},
                                   {0, 4, 7, 12, 20, 30, 42, 56, 73, 92, 113, 136, 161}};

void initReductionTable() {
  // At divisor 2.1, depth 10 and move 10 give 2.52, rounded to 3.
  for (int d = 0; d < REDUCTION_TABLE_SIZE; ++d)
    for (int m = 0; m < REDUCTION_TABLE_SIZE; ++m)
      reductionTable[d][m] =
          (d == 0 || m == 0) ? 0 : int(std::floor(std::log(d) * std::log(m) / REDUCTION_LOG_DIVISOR + 0.5));
  // ln(1) is 0, so the formula alone would leave row 1 without reductions.
  for (int m = 7; m < REDUCTION_TABLE_SIZE; ++m) reductionTable[1][m] = 1;
}
