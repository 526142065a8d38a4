// The history tables learn from cut-offs: the move that caused one is
// rewarded, the moves tried before it are penalised, and a quiet cut-off
// move becomes the ply's first killer.
#pragma once

#include "search/move_picker.h"
#include "search/thread_data.h"

// History values never leave -HISTORY_LIMIT..HISTORY_LIMIT: each update moves
// a value toward the limit by a share that shrinks as it nears it.
constexpr int HISTORY_LIMIT = 448;
// Cut-offs deeper than this teach the tables nothing more.
constexpr int HISTORY_MAX_DEPTH = 18;

inline int historyBonus(int depth) { return depth * (depth + 5) - 2; }

template <typename Value>
inline void rewardHistory(Value& value, int bonus) {
  value = Value(value + bonus - value * bonus / HISTORY_LIMIT);
}
template <typename Value>
inline void penaliseHistory(Value& value, int bonus) {
  value = Value(value - bonus - value * bonus / HISTORY_LIMIT);
}

// bestMove caused a cut-off or raised alpha: the picker's earlier moves are
// what it passed over.
void updateCaptureHistory(MoveSelector& picker, Move bestMove);
void updateQuietHistory(MoveSelector& picker, Move bestMove);

// A quiet cut-off move becomes the ply's first killer, the old first its second.
inline void updateKillers(SearchThreadData& td, int ply, Move move) {
  if (td.killers[ply][0] != move) {
    td.killers[ply][1] = td.killers[ply][0];
    td.killers[ply][0] = move;
  }
}
