// Every number the search is tuned by, named once with what it means. Depths
// are in plies; margins and scores in evaluation units (a middle-game pawn is
// 100). The node code then reads as rules, not numbers.
#pragma once

#include "board/types.h"

// SEARCH_PARAM(type, name, value, min, max): a tunable number and the range a
// tuner may move it in. A standard build compiles each as a constant; the
// tuning build (KORVANE_TUNE) makes each a variable that a UCI option of the
// same name sets (a double in thousandths).
#ifdef KORVANE_TUNE
#include "search/tuning_registry.h"
#define SEARCH_PARAM(type, name, value, min, max) \
  inline type name = value;                       \
  inline const Tunable name##_TUNABLE { #name, &name, value, min, max, __LINE__ }
#else
#define SEARCH_PARAM(type, name, value, min, max) constexpr type name = value
#endif

// The deepest iteration, and the ply beyond which a node goes straight to the
// quiescence search.
constexpr int MAX_DEPTH = 127;
// Beyond this a score is too decisive for aspiration windows, the singular
// test and the early exit: a win or a loss is not refined by such searches.
constexpr int DECISIVE_SCORE = 2499;
// Half-moves without a capture or pawn move after which the game is drawn.
constexpr int FIFTY_MOVE_LIMIT = 100;
// The root prints the move it searches (currmove) once a search has run this long.
constexpr int64_t CURRENT_MOVE_LINE_AFTER_MS = 5000;

// Table entries: the depth of an evaluation-only entry, and how much deeper
// than the node a tablebase result is stored (it is exact at any depth).
constexpr int EVAL_ONLY_DEPTH = -8;
constexpr int TABLEBASE_DEPTH_BONUS = 4;

// Reverse futility: a node whose evaluation beats beta by this much per ply
// of depth is not searched.
SEARCH_PARAM(int, REVERSE_FUTILITY_DEPTH, 6, 1, 12);
SEARCH_PARAM(int, REVERSE_FUTILITY_MARGIN, 70, 20, 200);

// Razoring: a shallow node this far below alpha is left to the quiescence search.
SEARCH_PARAM(int, RAZOR_DEPTH, 2, 1, 4);
SEARCH_PARAM(int, RAZOR_MARGIN, 300, 100, 600);

// Null move: from this depth; the reduction grows with the depth and with the
// evaluation's lead over beta (capped); a null-move cut-off from this depth on
// is verified by a reduced search of the node itself.
SEARCH_PARAM(int, NULL_MOVE_DEPTH, 2, 1, 4);
SEARCH_PARAM(int, NULL_MOVE_BASE_REDUCTION, 3, 1, 5);
SEARCH_PARAM(int, NULL_MOVE_DEPTH_WEIGHT, 32, 0, 64);
SEARCH_PARAM(int, NULL_MOVE_LEAD_CAP, 384, 0, 1000);
SEARCH_PARAM(int, NULL_MOVE_DIVISOR, 128, 64, 256);
SEARCH_PARAM(int, NULL_MOVE_VERIFY_DEPTH, 10, 4, 20);

// Internal iterative deepening: a node without a table move searches itself
// shallower first, from these depths; a non-PV node at (depth - offset) / 2.
SEARCH_PARAM(int, IID_PV_DEPTH, 6, 3, 12);
SEARCH_PARAM(int, IID_NON_PV_DEPTH, 8, 4, 16);
SEARCH_PARAM(int, IID_NON_PV_OFFSET, 5, 2, 8);

// Futility in the move loop: a quiet move at a predicted depth up to this,
// whose evaluation plus a margin growing per ply stays below alpha, is pruned.
SEARCH_PARAM(int, FUTILITY_DEPTH, 6, 1, 12);
SEARCH_PARAM(int, FUTILITY_BASE, 115, 0, 300);
SEARCH_PARAM(int, FUTILITY_MARGIN, 90, 20, 200);

// Late moves: at depths up to this, quiet moves beyond the late-move count
// are pruned (PV nodes allow depth more); other late moves are not extended.
SEARCH_PARAM(int, LATE_MOVE_DEPTH, 12, 4, 12);

// History pruning: a quiet move at a predicted depth up to this whose two
// continuation histories are both negative is pruned.
SEARCH_PARAM(int, HISTORY_PRUNING_DEPTH, 2, 0, 6);

// Exchange pruning: a quiet move losing more than margin x depth squared, and
// at non-PV nodes any move losing more than margin x depth, is pruned.
SEARCH_PARAM(int, QUIET_EXCHANGE_DEPTH, 6, 1, 12);
SEARCH_PARAM(int, QUIET_EXCHANGE_MARGIN, 24, 5, 80);
SEARCH_PARAM(int, NOISY_EXCHANGE_DEPTH, 5, 1, 12);
SEARCH_PARAM(int, NOISY_EXCHANGE_MARGIN, 100, 20, 300);

// Late-move reductions: from this depth, for every quiet move after the
// first; the table's reduction is ln(depth) ln(moves searched) / divisor,
// rounded; the combined history lowers it by a ply per history divisor.
SEARCH_PARAM(int, REDUCTION_DEPTH, 3, 2, 6);
SEARCH_PARAM(double, REDUCTION_LOG_DIVISOR, 2.1, 1.0, 4.0);
SEARCH_PARAM(int, REDUCTION_HISTORY_DIVISOR, 512, 128, 2048);

// Singular extension: from this depth, for a table move found at most the
// margin shallower; the others are searched at half depth below the table
// score minus a ply's worth per ply of depth.
SEARCH_PARAM(int, SINGULAR_DEPTH, 8, 4, 14);
SEARCH_PARAM(int, SINGULAR_TABLE_DEPTH_MARGIN, 3, 1, 6);
SEARCH_PARAM(int, SINGULAR_MARGIN, 1, 0, 4);

// Quiescence: a capture whose victim cannot lift the stand-pat score to
// alpha within the delta margin is skipped; below alpha by the exchange
// margin only captures that win material are searched.
SEARCH_PARAM(int, DELTA_MARGIN, 130, 50, 300);
SEARCH_PARAM(int, EXCHANGE_MARGIN, 80, 0, 200);

// Aspiration windows: the half-width is |score| / divisor + base, narrowed by
// a ply per four of depth (at most by the cap), from the first depth beyond
// ASPIRATION_DEPTH; a bound moved beyond the open limit opens the window fully.
SEARCH_PARAM(int, ASPIRATION_DEPTH, 5, 1, 10);
SEARCH_PARAM(int, ASPIRATION_BASE, 14, 5, 40);
SEARCH_PARAM(int, ASPIRATION_SCORE_DIVISOR, 25, 10, 100);
SEARCH_PARAM(int, ASPIRATION_DEPTH_CAP, 6, 0, 10);
constexpr int ASPIRATION_OPEN_LIMIT = 2501;

// Time control (thread 0 only). A clock search starts no iteration, and
// accepts a late fail high, after this fraction of its allotment times the
// time factor. Each fail low searched again stretches the iteration; a best
// move kept shrinks the next budget, a changed one stretches it; a score
// change of d stretches it by base + sqrt(d) / divisor, at most by the cap,
// which the formula reaches at sqrt(d) = 7.
SEARCH_PARAM(double, SOFT_FRACTION, 0.85, 0.5, 1.0);
SEARCH_PARAM(double, FAIL_LOW_GROWTH, 1.15, 1.0, 1.5);
SEARCH_PARAM(double, BEST_MOVE_KEPT, 0.92, 0.7, 1.0);
SEARCH_PARAM(double, BEST_MOVE_CHANGED, 1.3, 1.0, 2.0);
SEARCH_PARAM(double, SCORE_CHANGE_BASE, 0.92, 0.5, 1.2);
SEARCH_PARAM(double, SCORE_CHANGE_DIVISOR, 25, 10, 50);
SEARCH_PARAM(double, SCORE_CHANGE_CAP, 1.2, 1.0, 2.0);
// With helpers under a clock, how much more time thread 0 takes when all
// the helpers' latest completed iterations name another best move than its
// own (the share of those that do, times this); 0: the helpers have no say.
SEARCH_PARAM(double, HELPER_DISAGREEMENT_TIME, 0, 0, 1.0);

// Helper threads: the plies every skip of the depth schedule adds to its base
// (search/helper_depths.cpp), and whether thread 0 takes over the deepest
// iteration a helper has completed (1) or searches every depth itself (0).
SEARCH_PARAM(int, HELPER_SKIP_EXTRA, 1, 0, 3);
SEARCH_PARAM(int, HELPER_TAKEOVER, 1, 0, 1);
// Whether the helpers follow that staggered schedule (1) or, like thread 0,
// go one ply at a time (0), the search's timing alone setting them apart.
SEARCH_PARAM(int, HELPER_STAGGER, 1, 0, 1);
// Whether a search with helpers plays the move the threads' latest completed
// iterations vote for (search/thread_choice.cpp): all of them (1), only those
// at least as deep as thread 0's (2), or thread 0's own move (0).
SEARCH_PARAM(int, HELPER_VOTE, 0, 0, 2);
