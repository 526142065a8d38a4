// Ranking the root moves by the tablebases before a search starts.
#include <algorithm>

#include "board/attacks.h"
#include "board/bitops.h"
#include "movegen/movegen.h"
#include "tablebase/dtz_probe.h"
#include "tablebase/root_ranking.h"
#include "tablebase/tablebase.h"

namespace {

inline int dtzOfWdl(int wdl) { return wdlToDtz[wdl + 2]; }

// Keeps the moves whose value passes, in their generated order.
template <typename Keep>
void filterMoves(MoveList& rootMoves, const int* values, Keep keep) {
  int kept = 0;
  for (int i = 0; i < rootMoves.count; ++i)
    if (keep(values[i])) rootMoves[kept++] = rootMoves[i];
  rootMoves.count = kept;
}

// Whether the last key of the game history occurred earlier in it.
bool historyRepeats(const uint64_t* historyKeys, int historyCount) {
  if (historyCount <= 2) return false;
  const uint64_t last = historyKeys[historyCount - 1];
  for (int i = 0; i < historyCount - 1; ++i)
    if (historyKeys[i] == last) return true;
  return false;
}

// Distance to zeroing of every root move from the root side's point of view.
bool rankByDtz(const Board& board, const MoveList& rootMoves, int rootDtz, int* values) {
  const int us = board.sideToMove, them = us ^ 1;
  for (int i = 0; i < rootMoves.count; ++i) {
    Board child = board;
    makeMove(child, rootMoves[i], us);
    ProbeOutcome success = PROBE_FROM_TABLE;
    int v;
    const bool givesCheck = attackersTo(child, us, child.kingSquare[them]) != 0;
    if (givesCheck && rootDtz > 0 && legalMoves(child, them).count == 0) {
      v = 1;  // mate
    } else if (child.fiftyMoveCounter == 0) {
      v = dtzOfWdl(-countedWdl(probeWdl(child, success)));
    } else {
      const int d = probeDtz(child, success);
      v = d > 0 ? -d - 1 : (d < 0 ? 1 - d : 0);
    }
    if (success == PROBE_FAILED) return false;
    values[i] = v;
  }
  return true;
}

// The distance to zeroing of the best of the moves valued by rankByDtz: the
// quickest win, else a draw, else the longest loss.
int bestDtzOf(const int* values, int count) {
  int quickestWin = 0, longestLoss = 0;
  bool draw = false;
  for (int i = 0; i < count; ++i) {
    if (values[i] > 0 && (quickestWin == 0 || values[i] < quickestWin)) quickestWin = values[i];
    if (values[i] == 0) draw = true;
    if (values[i] < longestLoss) longestLoss = values[i];
  }
  return quickestWin > 0 ? quickestWin : draw ? 0 : longestLoss;
}

}  // namespace

int32_t tbRootValueOfDtz(int dtz, int f) {
  // Written so that no distance, however large, overflows.
  if (dtz > 0) return dtz <= 100 - f ? 16000 : (dtz <= 100 ? (200 - dtz - f) * 128 / 200 : 2);
  if (dtz < 0) return dtz >= f - 100 ? -16000 : (dtz >= -100 ? -((dtz + 200 - f) * 128 / 200) : -2);
  return 0;
}

void rankRootMoves(const Board& board, MoveList& rootMoves, const uint64_t* historyKeys, int historyCount,
                   int& tbProbeLimit, int32_t& tbRootValue, bool& tbRootHit, uint64_t& tbHits) {
  if (tbProbeLimit == 0 || popCount(allPieces(board)) > tbProbeLimit) return;
  const int rootMoveCount = rootMoves.count;
  int values[MAX_MOVES];
  // A client's root move restriction may leave out the moves that achieve
  // the root's own result: then the best of the moves left sets the value.
  const bool restricted = rootMoveCount < legalMoves(board, board.sideToMove).count;

  // Tables that contradict each other (a damaged file the checks did not
  // catch) can leave no move passing: then nothing is ranked and the search
  // sees every legal move.
  const MoveList allMoves = rootMoves;
  ProbeOutcome success = PROBE_FROM_TABLE;
  const int rootDtz = probeDtz(board, success);
  if (success != PROBE_FAILED && rankByDtz(board, rootMoves, rootDtz, values)) {
    const int dtz = restricted ? bestDtzOf(values, rootMoveCount) : rootDtz;
    const int f = board.fiftyMoveCounter;
    tbRootValue = syzygy50MoveRule ? tbRootValueOfDtz(dtz, f) : dtz > 0 ? 16000 : dtz < 0 ? -16000 : 0;
    if (dtz > 0) {
      int best = 65535;
      for (int i = 0; i < rootMoveCount; ++i)
        if (values[i] > 0) best = std::min(best, values[i]);
      // Without a repetition any win that the fifty-move rule allows will do,
      // which leaves the search free to find the fastest one.
      if (!historyRepeats(historyKeys, historyCount) && f + best < 100) best = 99 - f;
      filterMoves(rootMoves, values, [best](int v) { return v > 0 && v <= best; });
    } else if (dtz < 0) {
      int best = 0;
      for (int i = 0; i < rootMoveCount; ++i) best = std::min(best, values[i]);
      if (f - 2 * best >= 100) filterMoves(rootMoves, values, [best](int v) { return v == best; });
    } else {
      filterMoves(rootMoves, values, [](int v) { return v == 0; });
    }
    if (rootMoves.empty()) {
      rootMoves = allMoves;
      tbRootValue = 0;
      return;
    }
    tbRootHit = true;
    tbHits += static_cast<uint64_t>(rootMoveCount);
    tbProbeLimit = 0;
    return;
  }

  // No usable DTZ: rank by win/draw/loss.
  const int wdl = countedWdl(probeWdl(board, success));
  if (success == PROBE_FAILED) return;
  static constexpr int32_t ROOT_VALUE_OF_WDL[5] = {-16000, -2, 0, 2, 16000};
  const int us = board.sideToMove;
  int largest = -3;
  for (int i = 0; i < rootMoveCount; ++i) {
    Board child = board;
    makeMove(child, rootMoves[i], us);
    values[i] = -countedWdl(probeWdl(child, success));
    if (success == PROBE_FAILED) return;
    largest = std::max(largest, values[i]);
  }
  tbRootValue = ROOT_VALUE_OF_WDL[(restricted ? largest : wdl) + 2];
  filterMoves(rootMoves, values, [largest](int v) { return v == largest; });
  tbRootHit = true;
  tbHits += static_cast<uint64_t>(rootMoveCount);
  if (tbRootValue <= 0) tbProbeLimit = 0;
}
