// Iterative deepening: every search thread searches the root depth after
// depth with aspiration windows, for one or more principal variations, and
// keeps the root moves ordered by their latest results. Thread 0 alone prints,
// reads the clock and decides when the search ends. The helpers run ahead of
// it on their depth schedule; with one line, thread 0 takes over the deepest
// iteration a helper has completed, and gives up an iteration of its own that
// a helper has already completed. Under a depth limit, thread 0 searches and
// prints every depth itself, while the helpers go straight to the limit once
// their next depth is near it.
#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <vector>

#include "board/board.h"
#include "movegen/movegen.h"
#include "search/helper_depths.h"
#include "search/helper_handover.h"
#include "search/iterative_deepening.h"
#include "search/lines_from_table.h"
#include "search/move_picker.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/search_output.h"
#include "search/stop_signals.h"
#include "search/strength_limit.h"
#include "search/thread_choice.h"
#include "search/time_manager.h"

namespace {

// With more than one line, the latest line thread 0 printed for a root move.
struct ReportedLine {
  Move move;
  int depth, score;
  bool lowerBound;  // a fail high, not yet resolved
  PrincipalVariation pv;
};

// A completed line of a search below full strength: one of those it chooses among.
struct CandidateLine {
  Move move;
  int score;
  int depth;
  PrincipalVariation pv;
};

// What one thread's iterative deepening carries from iteration to iteration.
struct Deepening {
  const Board& board;
  const TimeManagement& tm;
  MoveList& rootMoves;
  const int threadId;
  const bool main;
  const int32_t tbRootValue;
  const bool tbRootHit;
  // The lines searched: MultiPV, or more below full strength, where only
  // the first MultiPV of them are printed.
  const int lines;
  const bool ponderSearch;  // started by go ponder
  int depth = 1;
  int score = NO_SCORE, prevScore = NO_SCORE, bestIndex = -1;
  int completedScore = 0, completedDepth = 0;  // of the latest iteration whose first line completed
  Move bestMove = MOVE_NONE, previousBestMove = MOVE_NONE, ponderMove = MOVE_NONE;
  double timeFactor = 1.0, f = 1.0;
  int stability = 0;
  bool mateProven = false;
  int64_t elapsed = 0;        // milliseconds, as measured after the latest root search
  uint64_t printedNodes = 0;  // the node total of thread 0's latest info line
  PrincipalVariation pv{};
  std::vector<ReportedLine> reported{};  // thread 0 with more than one line
  // Below full strength, thread 0's lines of the latest iteration that
  // completed all of them, and those of the current iteration so far.
  std::vector<CandidateLine> candidates{}, iterationLines{};
};

// Whether thread 0 prints the info lines of this line.
bool printsLine(const Deepening& d, int line) { return d.main && line <= multiPV; }

void reportLine(Deepening& d, int line, Move move, bool lowerBound) {
  if (!printsLine(d, line) || multiPV < 2) return;
  auto it =
      std::find_if(d.reported.begin(), d.reported.end(), [move](const ReportedLine& r) { return r.move == move; });
  if (it == d.reported.end()) it = d.reported.insert(d.reported.end(), ReportedLine{move, 0, 0, false, {}});
  it->depth = d.depth;
  it->score = d.score;
  it->lowerBound = lowerBound;
  it->pv = d.pv;
}

// The end of a search with more than one line: every line once more, so that
// the lines of an iteration cut short do not show a move twice. The best move
// leads; the others follow, the deepest and then the best first.
void printFinalLines(Deepening& d) {
  if (!d.main || multiPV < 2) return;
  std::vector<ReportedLine>& lines = d.reported;
  const auto best =
      std::find_if(lines.begin(), lines.end(), [&d](const ReportedLine& r) { return r.move == d.bestMove; });
  if (best == lines.end()) return;
  std::rotate(lines.begin(), best, best + 1);
  std::stable_sort(lines.begin() + 1, lines.end(), [](const ReportedLine& a, const ReportedLine& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.score > b.score;
  });
  const int64_t elapsed = elapsedMilliseconds();
  const int count = std::min<int>({multiPV, d.rootMoves.count, int(lines.size())});
  for (int i = 0; i < count; ++i) {
    const ReportedLine& r = lines[size_t(i)];
    if (r.lowerBound)
      printBoundLine(d.board, r.depth, i + 1, r.score, true, elapsed, r.pv, d.tbRootValue, d.tbRootHit);
    else
      printResultLine(d.board, r.depth, i + 1, r.score, elapsed, r.pv, d.tbRootValue, d.tbRootHit);
  }
}

int16_t rootOrderingScore(const Board& board, const SearchThreadData& td, Move move, int depth) {
  const int side = board.sideToMove;
  if (isCapture(move)) return int16_t(captureOrder(board, td, side, move, depth) + 16384);
  if (moveKind(move) == KIND_QUEEN_PROMOTION) return 2048;
  return int16_t(td.history[side][pieceTypeOn(board, side, moveFrom(move))][moveTo(move)]);
}

void resortRootMoves(const Board& board, const SearchThreadData& td, MoveList& rootMoves, int from, int depth) {
  int16_t scores[MAX_MOVES];
  for (int i = from; i < rootMoves.count; ++i) scores[i] = rootOrderingScore(board, td, rootMoves[i], depth);
  for (int i = from; i < rootMoves.count; ++i) {
    int best = i;
    for (int j = i + 1; j < rootMoves.count; ++j)
      if (scores[j] > scores[best]) best = j;
    std::swap(rootMoves[i], rootMoves[best]);
    std::swap(scores[i], scores[best]);
  }
}

// One principal variation of an iteration: root searches in a window around
// the previous score, widened after each fail low or high. Leaves bestIndex
// -1 when the search was stopped before any move raised alpha.
void searchLine(Deepening& d, int line) {
  SearchThreadData& td = *threadDataList[d.threadId];
  MoveList& rootMoves = d.rootMoves;
  d.prevScore = d.score;
  const int delta =
      std::abs(d.score) / ASPIRATION_SCORE_DIVISOR + ASPIRATION_BASE - std::min(d.depth / 4, ASPIRATION_DEPTH_CAP);
  int deltaLow = delta, deltaHigh = delta;
  int alpha = -MATE_SCORE, beta = MATE_SCORE;
  if (d.lines == 1 && d.depth > ASPIRATION_DEPTH && d.score >= -DECISIVE_SCORE && d.score <= DECISIVE_SCORE) {
    alpha = d.score - delta;
    beta = d.score + delta;
  }

  d.bestIndex = -1;  // a line that is not searched at all counts as interrupted
  while (!abortSearch) {
    std::fill(&td.killers[0][0], &td.killers[0][0] + KILLER_PLIES * 2, MOVE_NONE);
    d.pv.count = 0;
    rootSearch(d.board, rootMoves, d.depth, alpha, beta, d.bestIndex, d.score, line - 1, d.threadId, d.pv);
    if (td.abandonIteration) {  // a helper's result stands in for this iteration
      d.bestIndex = -1;
      d.score = d.prevScore;
      return;
    }
    const int64_t elapsed = d.elapsed = elapsedMilliseconds();
    if (line == 1) {
      if (d.pv.count >= 2)
        d.ponderMove = d.pv.moves[1];
      else if (d.bestIndex != 0)
        d.ponderMove = MOVE_NONE;
    }
    if (d.bestIndex == -1 && !abortSearch) {  // fail low
      if (printsLine(d, line))
        d.printedNodes =
            printBoundLine(d.board, d.depth, line, d.score, false, elapsed, d.pv, d.tbRootValue, d.tbRootHit);
      d.f *= FAIL_LOW_GROWTH;
      beta = (alpha + beta) / 2;
      alpha = d.score - deltaLow <= -ASPIRATION_OPEN_LIMIT ? -MATE_SCORE : d.score - deltaLow;
      deltaLow = 3 * deltaLow / 2;
      continue;
    }
    if (d.bestIndex == -1 || d.score < beta) return;

    // Fail high.
    if (printsLine(d, line)) {
      d.printedNodes = printBoundLine(d.board, d.depth, line, d.score, true, elapsed, d.pv, d.tbRootValue, d.tbRootHit);
      reportLine(d, line, rootMoves[d.bestIndex], true);
    }
    alpha = (alpha + beta) / 2;
    beta = d.score + deltaHigh >= ASPIRATION_OPEN_LIMIT ? MATE_SCORE : d.score + deltaHigh;
    deltaHigh = 3 * deltaHigh / 2;
    if (d.main && line == 1 && d.bestIndex == 0 &&
        acceptsLateFailHigh(d.tm, rootMoves[0] == d.previousBestMove, elapsed))
      return;
    std::swap(rootMoves[line - 1], rootMoves[d.bestIndex]);
    // The fail-high move now stands at its line's place; should the search be
    // stopped before the re-search, the swap after the line must leave it there.
    d.bestIndex = line - 1;
    d.bestMove = rootMoves[0];
  }
}

// Every line of one iteration at d.depth.
void searchIteration(Deepening& d) {
  if (d.lines < 1 || d.rootMoves.count == 0) return;
  if (searchStrength.active && d.main) d.iterationLines.clear();
  for (int line = 1; line <= d.lines && line <= d.rootMoves.count; ++line) {
    searchLine(d, line);
    if (d.bestIndex == -1) {
      // An unprinted line cut short: the printed ones of this depth are complete.
      const int shownDepth = line > multiPV ? d.depth + 1 : d.depth;
      if (d.main && !threadDataList[0]->abandonIteration) d.printedNodes = printInterruptedLine(shownDepth, d.elapsed);
      return;
    }
    std::swap(d.rootMoves[line - 1], d.rootMoves[d.bestIndex]);
    d.bestMove = d.rootMoves[0];
    resortRootMoves(d.board, *threadDataList[d.threadId], d.rootMoves, line, d.depth);
    if (printsLine(d, line)) {
      d.printedNodes = printResultLine(d.board, d.depth, line, d.score, d.elapsed, d.pv, d.tbRootValue, d.tbRootHit);
      reportLine(d, line, d.rootMoves[line - 1], false);
    }
    if (searchStrength.active && d.main)
      d.iterationLines.push_back(CandidateLine{d.rootMoves[line - 1], d.score, d.depth, d.pv});
    if (line == 1) {
      d.completedScore = d.score;
      d.completedDepth = d.depth;
    }
    // A mate limit is met once an iteration completes with a short enough mate
    // for the first line; a ponder search then waits for ponderhit.
    if (line == 1 && provesMate(d.score, d.tm.mateLimit)) d.mateProven = true;
  }
  if (searchStrength.active && d.main) d.candidates = d.iterationLines;
}

// The last depth of the search.
int depthLimit(const TimeManagement& tm) {
  return tm.mode == MODE_DEPTH ? std::min<int>(tm.allotment, MAX_DEPTH) : MAX_DEPTH;
}

// The deepest iteration thread 0 takes over: none under a depth limit, where
// it prints every depth up to the limit, one by one, nor when it is told to
// search every depth itself.
int takeOverLimit(const TimeManagement& tm) { return !HELPER_TAKEOVER || depthLimit(tm) < MAX_DEPTH ? 0 : MAX_DEPTH; }

// A helper's completed iteration deeper than thread 0's latest becomes thread
// 0's own, as if it had searched it: its move leads the root list and its line
// is printed.
void takeOverDeeperIteration(Deepening& d, int depth) {
  CompletedIteration it;
  if (!completedIterationDeeperThan(depth, it) || it.depth > takeOverLimit(d.tm)) return;
  Move* const first = &d.rootMoves[0];
  Move* const found = std::find(first, first + d.rootMoves.count, it.pv.moves[0]);
  if (found == first + d.rootMoves.count) return;
  std::rotate(first, found, found + 1);
  d.depth = it.depth;
  d.score = it.score;
  d.pv = it.pv;
  d.bestMove = it.pv.moves[0];
  d.ponderMove = it.pv.count >= 2 ? it.pv.moves[1] : MOVE_NONE;
  d.elapsed = elapsedMilliseconds();
  d.printedNodes = printResultLine(d.board, d.depth, 1, d.score, d.elapsed, d.pv, d.tbRootValue, d.tbRootHit);
  d.completedScore = d.score;
  d.completedDepth = d.depth;
  if (provesMate(d.score, d.tm.mateLimit)) d.mateProven = true;
}

// How much the helpers' latest completed iterations disagree with thread
// 0's best move, as a stretch of its time factor.
double helpersDisagreement(Move bestMove) {
  const int count = std::min(threadCount, MAX_THREADS);
  std::vector<Move> moves(static_cast<size_t>(count), MOVE_NONE);
  CompletedIteration it;
  for (int i = 1; i < count; ++i)
    if (latestIterationOf(i, it)) moves[size_t(i)] = it.pv.moves[0];
  return helperDisagreementFactor(moves.data() + 1, count - 1, bestMove, HELPER_DISAGREEMENT_TIME);
}

// The early exit: when no other root move comes close to the best one in a
// reduced search, the rest of the time is not needed.
bool noAlternativeComesClose(Deepening& d) {
  const int bound = earlyExitBound(d.score, d.depth);
  int alternativeIndex, alternativeScore;
  PrincipalVariation alternativePv;
  alternativePv.count = 0;
  rootSearch(d.board, d.rootMoves, earlyExitDepth(d.depth), bound - 1, bound, alternativeIndex, alternativeScore, 1,
             d.threadId, alternativePv);
  return alternativeScore < bound;
}

// Below full strength, the move played: one of the lines of the latest
// iteration that completed them all (or of the current one, when none did),
// with its own ponder move and score. Where the best line is chosen, the
// search's latest best move stands, and no line is returned; otherwise the
// chosen one, whose line is shown last so that the output ends with the
// line of the move played.
const CandidateLine* chooseLine(const Deepening& d, Move& move, Move& ponderMove, int& score) {
  const std::vector<CandidateLine>& lines = d.candidates.empty() ? d.iterationLines : d.candidates;
  if (lines.empty()) return nullptr;
  int scores[MAX_MOVES];
  const int count = std::min<int>(int(lines.size()), MAX_MOVES);
  for (int i = 0; i < count; ++i) scores[i] = lines[size_t(i)].score;
  const bool rootDecided = d.tbRootHit && d.tbRootValue != 0;
  const int index = chooseStrengthLine(scores, count, searchStrength.limit, rootDecided, searchStrength.seed);
  const CandidateLine& chosen = lines[size_t(index)];
  // The best line is the search's own choice, with its ponder move.
  if (index == 0 || chosen.move == move) return nullptr;
  move = chosen.move;
  ponderMove = chosen.pv.count >= 2 && chosen.pv.moves[0] == move ? chosen.pv.moves[1] : MOVE_NONE;
  score = chosen.score;
  return &chosen;
}

// The chosen line, as the first line, just before the bestmove (with MultiPV
// the final lines keep their order instead).
void printChosenLine(const Deepening& d, const CandidateLine& chosen) {
  if (!d.main || multiPV >= 2) return;
  PrincipalVariation pv = chosen.pv;
  if (pv.count < 1 || pv.moves[0] != chosen.move) pv = PrincipalVariation{1, {chosen.move}};
  printResultLine(d.board, chosen.depth, 1, chosen.score, elapsedMilliseconds(), pv, d.tbRootValue, d.tbRootHit);
}

// Below full strength a search under a clock finishes its nodes early; the
// answer waits until the share of the move's time the level takes (within
// the hard limit), or until stop. A ponder or infinite search answers when
// the client releases it, as at full strength.
void waitNaturalTime(const Deepening& d) {
  if (d.tm.mode != MODE_CLOCK || d.ponderSearch || d.tm.infinite || stopReceived) return;
  const double share = searchStrength.limit.waitFraction * std::max(d.tm.allotment, 0);
  const int64_t until = std::min<int64_t>(int64_t(share), int64_t(std::min<uint64_t>(hardTimeLimit, INT64_MAX)));
  const int64_t remaining = until - elapsedMilliseconds();
  if (remaining > 0) waitForStopFor(remaining);
}

// With helpers (HELPER_VOTE), the move the threads' latest completed
// iterations vote for (with 2, only those at least as deep as thread 0's),
// when not thread 0's: it becomes the search's result, with the helper's
// ponder move, score and depth, and the helper's line is returned to be
// shown last. Not under a depth limit, whose output ends with thread 0's
// iteration at the limit, nor with more than one line or below full
// strength, where thread 0 chooses among its own lines.
bool voteAmongThreads(const Deepening& d, Move& move, Move& ponderMove, int& score, int& depth,
                      CompletedIteration& chosen) {
  if (!HELPER_VOTE || threadCount < 2 || d.lines != 1 || searchStrength.active || depthLimit(d.tm) < MAX_DEPTH)
    return false;
  const int count = std::min(threadCount, MAX_THREADS);
  std::vector<ThreadResult> results(static_cast<size_t>(count), ThreadResult{MOVE_NONE, 0, 0});
  results[0] = ThreadResult{move, d.completedDepth, d.completedScore};
  std::vector<CompletedIteration> lines(static_cast<size_t>(count));
  for (int i = 1; i < count; ++i)
    if (latestIterationOf(i, lines[size_t(i)]))
      results[size_t(i)] = ThreadResult{lines[size_t(i)].pv.moves[0], lines[size_t(i)].depth, lines[size_t(i)].score};
  const int index = chooseThreadResult(results.data(), count, HELPER_VOTE == 2 ? d.completedDepth : 0);
  if (index == 0 || results[size_t(index)].move == move) return false;
  const Move* const first = &d.rootMoves[0];
  if (std::find(first, first + d.rootMoves.count, results[size_t(index)].move) == first + d.rootMoves.count)
    return false;
  chosen = lines[size_t(index)];
  move = chosen.pv.moves[0];
  ponderMove = chosen.pv.count >= 2 ? chosen.pv.moves[1] : MOVE_NONE;
  score = chosen.score;
  depth = chosen.depth;
  return true;
}

// Thread 0's end of a search: the other threads unwind; a ponder search waits
// for ponderhit or stop, and an infinite one for stop (a search for a mate
// alone only until the mate is proven); then the bestmove line.
void finish(Deepening& d) {
  // A helper may reach the node limit just after thread 0 printed a completed
  // iteration; then one more line shows the count the search ended with.
  if (searchNodeLimit && d.printedNodes < searchNodeLimit && searchTotals().nodes >= searchNodeLimit)
    printInterruptedLine(d.depth + 1, elapsedMilliseconds());
  abortSearch = true;
  waitForRelease(d.tm.untilStop || (d.tm.infinite && !d.mateProven));
  Move bestMove = d.bestMove, linePonderMove = d.ponderMove;
  int score = d.completedScore, depth = d.completedDepth;
  const CandidateLine* chosen = nullptr;
  if (searchStrength.active) {
    chosen = chooseLine(d, bestMove, linePonderMove, score);
    waitNaturalTime(d);
  }
  CompletedIteration voted;
  const bool helperChosen = voteAmongThreads(d, bestMove, linePonderMove, score, depth, voted);
  const Move ponderMove = linePonderMove != MOVE_NONE ? linePonderMove : ponderMoveFromTable(d.board, bestMove);
  printFinalLines(d);
  if (chosen) printChosenLine(d, *chosen);
  if (helperChosen)
    printResultLine(d.board, voted.depth, 1, voted.score, elapsedMilliseconds(), voted.pv, d.tbRootValue, d.tbRootHit);
  assert(isLegalMove(d.board, bestMove));
  assert(ponderMove == MOVE_NONE || lineIsLegal(d.board, PrincipalVariation{2, {bestMove, ponderMove}}));
  lastSearchResult = SearchResult{bestMove, score, depth};
  searchStopped = true;
  printBestMove(d.board, bestMove, ponderMove);
}

}  // namespace

void iterativeDeepening(const Board& board, const TimeManagement& tm, MoveList rootMoves, int32_t tbRootValue,
                        bool tbRootHit, int threadId) {
  const int lines = searchStrength.active ? std::max<int>(multiPV, searchStrength.limit.lines) : multiPV;
  Deepening d{board, tm, rootMoves, threadId, threadId == 0, tbRootValue, tbRootHit, lines, pondering};
  d.bestMove = rootMoves.count > 0 ? rootMoves[0] : MOVE_NONE;

  for (;;) {
    d.f = iterationFactor(d.timeFactor);
    d.elapsed = elapsedMilliseconds();
    SearchThreadData& td = *threadDataList[threadId];
    if (d.main) {
      td.iterationDepth = d.depth;
      td.takeOverLimit = takeOverLimit(tm);
      td.depthLimit = depthLimit(tm);
    }
    searchIteration(d);
    td.iterationDepth = 0;
    // Only whole single-line iterations pass between the threads. An
    // iteration thread 0 gave up is replaced by the helper's, at least as deep.
    if (d.lines == 1) {
      if (d.main)
        takeOverDeeperIteration(d, td.abandonIteration ? d.depth - 1 : d.depth);
      else if (d.bestIndex != -1 && !abortSearch)
        publishCompletedIteration(threadId, d.depth, d.score, d.pv);
    }
    td.abandonIteration = false;

    // How stable the result is decides how much more time to spend.
    updateStability(d.bestMove == d.previousBestMove, d.stability, d.f);
    d.timeFactor = nextTimeFactor(tm, d.main, d.f, d.prevScore, d.score);
    if (HELPER_DISAGREEMENT_TIME > 0 && d.main && tm.mode == MODE_CLOCK && threadCount > 1)
      d.timeFactor *= helpersDisagreement(d.bestMove);
    if (d.main && earlyExitWorthTrying(tm, pondering, d.lines, d.stability, d.depth, d.elapsed, d.score)) {
      if (noAlternativeComesClose(d)) return finish(d);
      d.stability = -128;  // not worth trying again in this search
    }
    d.previousBestMove = d.bestMove;

    if (!d.main) {
      // Thread 0 has stopped the search, or it has been stopped for it.
      if (abortSearch) return;
      // Past a depth limit a helper's result would serve nobody: the last
      // helper iterations search the limit itself.
      const int limit = depthLimit(tm);
      if (d.depth >= limit) return;
      d.depth = helperDepthTowards(threadId, d.depth, limit);
      continue;
    }
    if (abortSearch || d.mateProven) return finish(d);
    if (tm.softNodeLimit && td.nodes.load(std::memory_order_relaxed) >= tm.softNodeLimit) return finish(d);
    // The strength budget is polled as a node limit is, coarsely: past it, no
    // new iteration starts either.
    if (searchStrength.active && searchStrength.limit.nodes && searchTotals().nodes >= searchStrength.limit.nodes)
      return finish(d);
    if (!startsNextIteration(tm, pondering, elapsedMilliseconds(), d.timeFactor, d.depth + 1)) return finish(d);
    ++d.depth;
  }
}
