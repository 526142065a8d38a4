// Playing below full strength: the options' Elo, the mapping, the choice
// among the root lines and its guards, and games at the lowest level.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "board/fen.h"
#include "eval/eval_params.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "search/stop_signals.h"
#include "search/strength_limit.h"
#include "support/search_support.h"
#include "support/test_support.h"
#include "support/uci_lines.h"
#include "uci/commands.h"

namespace {

TEST(StrengthLimit, OptionsGiveTheElo) {
  struct Case {
    bool limit;
    int elo, skill, expected;
  };
  const Case cases[] = {
      {false, 2800, 20, 0},    // the defaults: full strength
      {false, 1500, 20, 0},    // UCI_Elo alone does nothing
      {false, 2800, 0, 1320},  // Skill Level alone
      {false, 2800, 10, 2060}, {false, 2800, 19, 2726},
      {true, 2800, 20, 2800},  // the limit at its default Elo still limits
      {true, 2000, 5, 2000},   // UCI_LimitStrength wins over Skill Level
      {true, 900, 20, 1320},   // out of the scale: clamped
  };
  for (const Case& c : cases)
    EXPECT_EQ(targetElo(StrengthOptions{c.limit, c.elo, c.skill}), c.expected)
        << c.limit << " " << c.elo << " " << c.skill;
}

// Up the scale every setting gives at least as much: more nodes, no more
// noise or margin, no more lines to choose among (below the top, which has
// no node budget at all); lines to choose among at the bottom, one at the top.
TEST(StrengthLimit, MappingTightensWithTheElo) {
  StrengthLimit previous = strengthLimitFor(STRENGTH_MIN_ELO);
  EXPECT_GT(previous.lines, 1);
  EXPECT_GT(previous.noiseSpread, 0);
  EXPECT_LE(previous.margin, 5 * UNITS_PER_PAWN);  // well below a free queen
  for (int elo = STRENGTH_MIN_ELO + 37; elo < STRENGTH_MAX_ELO; elo += 37) {
    const StrengthLimit limit = strengthLimitFor(elo);
    EXPECT_GE(limit.nodes, previous.nodes) << elo;
    EXPECT_LE(limit.lines, previous.lines) << elo;
    EXPECT_LE(limit.noiseSpread, previous.noiseSpread) << elo;
    EXPECT_LE(limit.margin, previous.margin) << elo;
    previous = limit;
  }
  EXPECT_GT(previous.nodes, 1000000u);
  const StrengthLimit top = strengthLimitFor(STRENGTH_MAX_ELO);
  EXPECT_EQ(top.nodes, 0u);
  EXPECT_EQ(top.lines, 1);
  EXPECT_EQ(strengthLimitFor(STRENGTH_MAX_ELO + 500).nodes, 0u);
}

// Over many seeds: which lines the choice ever takes.
std::vector<int> chosenLines(const std::vector<int>& scores, bool rootDecided = false) {
  std::vector<int> chosen;
  const StrengthLimit weakest = strengthLimitFor(STRENGTH_MIN_ELO);
  for (uint64_t seed = 0; seed < 400; ++seed) {
    const int line = chooseStrengthLine(scores.data(), int(scores.size()), weakest, rootDecided, seed * 7919);
    if (std::find(chosen.begin(), chosen.end(), line) == chosen.end()) chosen.push_back(line);
  }
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

TEST(StrengthLimit, ChoiceKeepsToTheMarginAndTakesTheBestWhenDecided) {
  const int pawn = UNITS_PER_PAWN, mated = -(MATE_SCORE - 6);
  // Close lines are all played at times; one beyond the margin and one that
  // loses a mate never are.
  EXPECT_EQ(chosenLines({0, -pawn / 4, -pawn / 2, -4 * pawn, mated}), (std::vector<int>{0, 1, 2}));
  // A clear win, a mate, a tablebase win or loss, a root the tables decide,
  // and a best line that is itself mated: the best line.
  EXPECT_EQ(chosenLines({5 * pawn, 5 * pawn - 4}), std::vector<int>{0});
  EXPECT_EQ(chosenLines({MATE_SCORE - 9, MATE_SCORE - 11}), std::vector<int>{0});
  EXPECT_EQ(chosenLines({TB_WIN_SCORE - 20, TB_WIN_SCORE - 30}), std::vector<int>{0});
  EXPECT_EQ(chosenLines({-(TB_WIN_SCORE - 20), -(TB_WIN_SCORE - 21)}), std::vector<int>{0});
  EXPECT_EQ(chosenLines({0, -2}, true), std::vector<int>{0});
  EXPECT_EQ(chosenLines({mated, mated - 2}), std::vector<int>{0});
}

// One search through the position command, below full strength when
// options say so, within nodes: the bestmove, and the depth and move of the
// last complete info lines (the last first).
struct Searched {
  std::string bestmove;
  std::vector<std::pair<std::string, std::string>> lines;  // depth, first move
  // The output ends with the line of the move played; a line of the same
  // depth just before it with another move is the search's own best, set
  // aside for the chosen one.
  bool lineSetAside() const {
    return lines.size() >= 2 && lines[0].first == lines[1].first && lines[0].second != lines[1].second;
  }
};

std::string wordAfter(const std::string& line, const std::string& key) {
  const size_t at = line.find(" " + key + " ");
  if (at == std::string::npos) return "";
  const size_t start = at + key.size() + 2;
  return line.substr(start, line.find(' ', start) - start);
}

Searched searchMove(const std::string& positionLine, const StrengthOptions& options, uint64_t nodes) {
  UciState& state = engineState();
  ScopedSetting<StrengthOptions> strength(strengthOptions, options);
  readCommandLine(state, positionLine);
  positionCommand(state);
  state.timeManagement = TimeManagement{};
  state.timeManagement.mode = MODE_DEPTH;
  state.timeManagement.allotment = 127;
  state.timeManagement.nodeLimit = nodes;
  state.searchMoves.clear();
  testing::internal::CaptureStdout();
  searchStopped = false;
  abortSearch = false;
  startSearch(&state.position, &state.timeManagement, &state.searchMoves);
  const std::vector<std::string> output = splitLines(testing::internal::GetCapturedStdout());
  Searched searched{bestmoveOf(output), {}};
  for (auto it = output.rbegin(); it != output.rend() && searched.lines.size() < 2; ++it)
    if (isResultLine(*it)) searched.lines.emplace_back(wordAfter(*it, "depth"), wordAfter(*it, "pv"));
  return searched;
}

void newGame() {
  UciState& state = engineState();
  readCommandLine(state, "ucinewgame");
  ucinewgameCommand(state);
}

const StrengthOptions LOWEST_ELO{true, STRENGTH_MIN_ELO, SKILL_LEVEL_MAX};
const StrengthOptions LOWEST_SKILL{false, STRENGTH_MAX_ELO, 0};

// A game's first moves at the lowest level, the engine playing both sides.
std::vector<Searched> openingMoves(const StrengthOptions& options) {
  newGame();
  std::string line = "position startpos moves";
  std::vector<Searched> moves;
  for (int ply = 0; ply < 16; ++ply) {
    const Searched move = searchMove(line, options, 1000000);
    const Board& board = engineState().position;
    const MoveList legal = legalMoves(board, board.sideToMove);
    const Move played = parseMove(board, move.bestmove).move;
    EXPECT_TRUE(std::find(legal.begin(), legal.end(), played) != legal.end()) << line << " " << move.bestmove;
    moves.push_back(move);
    line += " " + move.bestmove;
  }
  return moves;
}

TEST(StrengthLimit, SameGameGivesTheSameLegalMoves) {
  const std::vector<Searched> first = openingMoves(LOWEST_ELO);
  // The output ends with the line of the move played, and the noise is at
  // work: some move is not the search's best.
  for (const Searched& s : first) {
    ASSERT_FALSE(s.lines.empty());
    EXPECT_EQ(s.lines[0].second, s.bestmove);
  }
  EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](const Searched& s) { return s.lineSetAside(); }));
  for (const StrengthOptions& options : {LOWEST_ELO, LOWEST_SKILL}) {
    const std::vector<Searched> again = openingMoves(options);
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(again[i].bestmove, first[i].bestmove) << "ply " << i;
  }
}

TEST(StrengthLimit, LowestLevelTakesAFreeQueen) {
  newGame();
  for (int move = 0; move < 12; ++move)
    EXPECT_EQ(searchMove("position fen rnb1kbnr/pppp1ppp/8/4p3/4P2q/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                         move % 2 ? LOWEST_ELO : LOWEST_SKILL, 1000000)
                  .bestmove,
              "f3h4");
}

// The lowest level (white) mates with a rook or a queen within the
// fifty-move rule, against the engine at full strength on a small budget.
TEST(StrengthLimit, LowestLevelMatesWithRookOrQueen) {
  const char* const positions[] = {
      "8/8/8/4k3/8/8/8/R3K3 w - - 0 1",  // KRK, the king in the centre
      "8/8/3k4/8/8/8/8/6KR w - - 0 1",   // KRK, the kings apart
      "7k/8/8/8/8/8/1R6/K7 b - - 0 1",   // KRK, the defender to move
      "8/8/8/3k4/8/8/8/Q3K3 w - - 0 1",  // KQK
      "K7/8/8/8/4k3/8/7Q/8 b - - 0 1",   // KQK, the defender to move
  };
  for (const StrengthOptions& options : {LOWEST_ELO, LOWEST_SKILL})
    for (const char* fen : positions) {
      SCOPED_TRACE(fen);
      newGame();
      const int attacker = WHITE;
      std::string line = std::string("position fen ") + fen + " moves";
      bool mated = false;
      for (int ply = 0; ply < 200 && !mated; ++ply) {
        readCommandLine(engineState(), line);
        positionCommand(engineState());
        const Board& board = engineState().position;
        const MoveList legal = legalMoves(board, board.sideToMove);
        if (legal.empty()) {
          mated = inCheck(board, board.sideToMove) && board.sideToMove != attacker;
          break;
        }
        ASSERT_LT(board.fiftyMoveCounter, FIFTY_MOVE_LIMIT) << line;
        const bool attacking = board.sideToMove == attacker;
        line += " " + searchMove(line, attacking ? options : StrengthOptions{}, attacking ? 1000000 : 2000).bestmove;
      }
      EXPECT_TRUE(mated) << line;
    }
}

}  // namespace
