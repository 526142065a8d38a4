/*
 * Builds each info or bestmove line as one string and hands it to writeLine. The printers take the
 * thread counters from searchTotals and join the score, chances, statistics and move line, each
 * piece bringing its own leading space so that an empty one leaves no gap. With silentSearch set
 * nothing is written, yet the printers that return a node total still do.
 */
#include "search/search_output.h"

#include <algorithm>
#include <cassert>

#include "board/fen.h"
#include "board/output.h"
#include "eval/eval_params.h"
#include "search/lines_from_table.h"
#include "search/tt.h"
#include "search/wdl_model.h"

// The relaxed loads run while the threads count, so the totals are no snapshot of one instant.
SearchTotals searchTotals() {
  SearchTotals totals{0, 0, 0};
  for (int i = 0; i < threadCount; ++i) {
    const SearchThreadData& td = *threadDataList[i];
    totals.nodes += td.nodes.load(std::memory_order_relaxed);
    totals.tbHits += td.tbHits.load(std::memory_order_relaxed);
    const int selDepth = td.selDepth.load(std::memory_order_relaxed);
    // The selective depth is the largest of any thread, not a sum.
    if (selDepth > totals.selDepth) totals.selDepth = selDepth;
  }
  return totals;
}

std::string scoreText(int score, int32_t tbRootValue, bool tbRootHit) {
  // Plies become moves: a mate 3 plies away gives 3 / 2 + 1 = 2. The mate tests come first, so a
  // mate score is shown even with a tablebase hit.
  if (score > MATE_BOUND - 1) return " mate " + std::to_string((MATE_SCORE - score) / 2 + 1);
  // Being mated in 4 plies gives -4 / 2 = -2; mated at the root gives 0.
  if (score < -(MATE_BOUND - 1)) return " mate " + std::to_string((-MATE_SCORE - score) / 2);
  int cp = toCentipawns(score);
  // The tablebase value leads and a tenth of the search score tells moves of equal value apart; a
  // tablebase draw shows 0 whatever the search found.
  if (tbRootHit) cp = tbRootValue != 0 ? toCentipawns(tbRootValue + score / 10) : 0;
  return " cp " + std::to_string(cp);
}

namespace {

// With UCI_ShowWDL, the chances of the score for the side to move at the root.
std::string wdlText(const Board& root, int score, int32_t tbRootValue, bool tbRootHit) {
  if (!showWdl) return "";
  const WinDrawLoss chances = wdlOfScore(score, wdlMaterial(root), tbRootValue, tbRootHit);
  return " wdl " + std::to_string(chances.win) + " " + std::to_string(chances.draw) + " " +
         std::to_string(chances.loss);
}

// The elapsed milliseconds divide the node rate, so they must be at least 1: 3000000 nodes in 1500
// ms give 2000000 per second.
std::string statistics(int64_t elapsed, const SearchTotals& totals) {
  return " time " + std::to_string(elapsed) + " nodes " + std::to_string(totals.nodes) + " nps " +
         std::to_string(totals.nodes * 1000 / uint64_t(elapsed)) + " tbhits " + std::to_string(totals.tbHits) +
         " hashfull " + std::to_string(hashfullPermille());
}

// A fail low of a later line may have no line to show; then the field is left
// out. The line ends where the game would end by a threefold repetition or
// the fifty-move rule (thread 0, which prints, holds the game's positions
// before the root).
std::string pvText(const Board& root, const PrincipalVariation& pv) {
  if (pv.count == 0) return "";
  const SearchThreadData& td = *threadDataList[0];
  // Adding 1 turns the root's index into a count, capped by the keys held: index 4 with 3 keys
  // gives 3. A negative result is passed on as 0.
  const int gameCount = std::min(td.historyRootIndex + 1, td.historyCount);
  return " pv " + lineToText(root, lineToDraw(root, pv, td.historyKeys, std::max(gameCount, 0)), chess960);
}

}  // namespace

uint64_t printResultLine(const Board& root, int depth, int line, int score, int64_t elapsed,
                         const PrincipalVariation& pv, int32_t tbRootValue, bool tbRootHit) {
  if (silentSearch) return searchTotals().nodes;
  const PrincipalVariation printed = matePlies(score) ? lineToMate(root, pv, score) : pv;
  assert(lineIsLegal(root, printed));
  // Read once, so that the total returned is the one printed even while other threads go on
  // counting.
  const SearchTotals totals = searchTotals();
  std::string text = "info depth " + std::to_string(depth) + " seldepth " + std::to_string(totals.selDepth);
  if (multiPV > 1) text += " multipv " + std::to_string(line);
  text += " score" + scoreText(score, tbRootValue, tbRootHit) + wdlText(root, score, tbRootValue, tbRootHit) +
          statistics(elapsed, totals) + pvText(root, printed);
  writeLine(text);
  return totals.nodes;
}

// Unlike a result line, a bound line shows its moves as given, with no extension to the mate, and
// names the bound right after the score and chances.
uint64_t printBoundLine(const Board& root, int depth, int line, int score, bool lowerBound, int64_t elapsed,
                        const PrincipalVariation& pv, int32_t tbRootValue, bool tbRootHit) {
  if (silentSearch) return searchTotals().nodes;
  assert(lineIsLegal(root, pv));
  const SearchTotals totals = searchTotals();
  std::string text = "info depth " + std::to_string(depth) + " seldepth " + std::to_string(totals.selDepth);
  if (multiPV > 1) text += " multipv " + std::to_string(line);
  writeLine(text + " score" + scoreText(score, tbRootValue, tbRootHit) + wdlText(root, score, tbRootValue, tbRootHit) +
            (lowerBound ? " lowerbound" : " upperbound") + statistics(elapsed, totals) + pvText(root, pv));
  return totals.nodes;
}

uint64_t printInterruptedLine(int depth, int64_t elapsed) {
  // Read before the silent test because both paths return the node total.
  const SearchTotals totals = searchTotals();
  if (silentSearch) return totals.nodes;
  // Shows one depth less than the one passed in, so 12 prints as 11, and carries no score or
  // moves.
  writeLine("info depth " + std::to_string(depth - 1) + " seldepth " + std::to_string(totals.selDepth) +
            statistics(elapsed, totals));
  return totals.nodes;
}

// Takes a move number counted from 1. It divides by elapsed too; rootSearch calls it from thread 0
// alone, after CURRENT_MOVE_LINE_AFTER_MS, so the divisor is not zero there.
void printCurrentMoveLine(const Board& root, int depth, Move move, int moveNumber, int64_t elapsed) {
  if (silentSearch) return;
  const SearchTotals totals = searchTotals();
  writeLine("info depth " + std::to_string(depth) + " currmove " + moveToText(root, move, chess960) +
            " currmovenumber " + std::to_string(moveNumber) + " nodes " + std::to_string(totals.nodes) + " nps " +
            std::to_string(totals.nodes * 1000 / uint64_t(elapsed)));
}

void printBestMove(const Board& root, Move bestMove, Move ponderMove) {
  if (silentSearch) return;
  std::string text = "bestmove " + moveToText(root, bestMove, chess960);
  if (ponderMove != MOVE_NONE) text += " ponder " + moveToText(root, ponderMove, chess960);
  writeLine(text);
}
