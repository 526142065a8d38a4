// The win/draw/loss chances of UCI_ShowWDL.
#include <gtest/gtest.h>

#include <sstream>

#include "search/wdl_model.h"
#include "support/search_support.h"
#include "support/test_support.h"

namespace {

TEST(WdlModel, ChancesSumToAThousandAndFollowTheScore) {
  for (int material : {4, 20, 40, 78}) {
    WinDrawLoss previous{-1, 0, 1001};
    for (int cp = -1500; cp <= 1500; cp += 25) {
      const WinDrawLoss c = wdlOfCentipawns(cp, material);
      EXPECT_EQ(c.win + c.draw + c.loss, 1000) << cp << " " << material;
      EXPECT_GE(c.draw, 0) << cp << " " << material;
      EXPECT_GE(c.win, previous.win) << cp << " " << material;
      EXPECT_LE(c.loss, previous.loss) << cp << " " << material;
      // The other side's view of the same position.
      const WinDrawLoss other = wdlOfCentipawns(-cp, material);
      EXPECT_EQ(other.win, c.loss) << cp;
      EXPECT_EQ(other.loss, c.win) << cp;
      previous = c;
    }
  }
  // Fewer pieces, more draws at the same edge.
  EXPECT_GT(wdlOfCentipawns(100, 10).draw, wdlOfCentipawns(100, 78).draw);
}

TEST(WdlModel, MatesAndTablebaseResultsAreCertain) {
  struct Case {
    int score;
    int32_t tbRootValue;
    bool tbRootHit;
    int win, draw, loss;
  } cases[] = {
      {MATE_SCORE - 3, 0, false, 1000, 0, 0},        // mate in 2
      {-MATE_SCORE + 4, 0, false, 0, 0, 1000},       // mated in 2
      {TB_WIN_SCORE - 10, 0, false, 1000, 0, 0},     // a table win found in the tree
      {-(TB_WIN_SCORE - 10), 0, false, 0, 0, 1000},  // a table loss
      {50, 16000, true, 1000, 0, 0},                 // a won root
      {-50, -16000, true, 0, 0, 1000},               // a lost root
      {30, 0, true, 0, 1000, 0},                     // a drawn root
      {30, 2, true, 0, 1000, 0},                     // a cursed win
      {-30, -2, true, 0, 1000, 0},                   // a blessed loss
  };
  for (const Case& c : cases) {
    const WinDrawLoss r = wdlOfScore(c.score, 40, c.tbRootValue, c.tbRootHit);
    EXPECT_EQ(r.win, c.win) << c.score << " " << c.tbRootValue;
    EXPECT_EQ(r.draw, c.draw) << c.score << " " << c.tbRootValue;
    EXPECT_EQ(r.loss, c.loss) << c.score << " " << c.tbRootValue;
  }
}

// Every line with a score carries the chances with the option on, and none without.
TEST(WdlModel, InfoLinesCarryThemOnlyWithTheOption) {
  const char* position = "position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  for (const std::string& line : searchLines(position, 6)) EXPECT_EQ(line.find(" wdl "), std::string::npos) << line;

  ScopedSetting<bool> on(showWdl, true);
  int scored = 0;
  for (const std::string& line : searchLines(position, 6)) {
    if (line.find(" score ") == std::string::npos) continue;
    ++scored;
    const size_t at = line.find(" wdl ");
    ASSERT_NE(at, std::string::npos) << line;
    std::istringstream fields(line.substr(at + 5));
    int win, draw, loss;
    ASSERT_TRUE(fields >> win >> draw >> loss) << line;
    EXPECT_EQ(win + draw + loss, 1000) << line;
  }
  EXPECT_GE(scored, 6);
  const std::vector<std::string> mated = searchLines("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 3);
  ASSERT_FALSE(mated.empty());
  EXPECT_EQ(mated.front(), "info depth 0 score cp 0 wdl 0 1000 0");
}

}  // namespace
