// The command loop through the built programs: banner, uci, case folding,
// position, board, perft, and how the program ends.
#include <gtest/gtest.h>

#include <sstream>

#include "support/engine_process.h"

namespace {

// The parameter is the path of a program, handed to runEngine or startEngine, so the tests here
// hold for each program that enginePrograms() lists.
class Console : public ::testing::TestWithParam<std::string> {};

// Compared whole and in order, so a new option, a changed default or a moved line must be entered
// here too, or the tests that expect this reply fail.
const char* const UCI_REPLY = "id name Korvane " KORVANE_VERSION
                              "\n"
                              "id author Ombrivel\n"
                              "option name Threads type spin default 1 min 1 max 128\n"
                              "option name Hash type spin default 16 min 1 max 1048576\n"
                              "option name Clear Hash type button\n"
                              "option name Ponder type check default false\n"
                              "option name MultiPV type spin default 1 min 1 max 256\n"
                              "option name BufferTime type spin default 300 min 0 max 5000\n"
                              "option name Move Overhead type spin default 300 min 0 max 5000\n"
                              "option name SyzygyPath type string default <empty>\n"
                              "option name SyzygyProbeDepth type spin default 1 min 1 max 127\n"
                              "option name Syzygy50MoveRule type check default true\n"
                              "option name SyzygyProbeLimit type spin default 6 min 0 max 6\n"
                              "option name ScaleMaterial type spin default 100 min 0 max 500\n"
                              "option name ScaleKingSafety type spin default 100 min 0 max 500\n"
                              "option name UCI_Chess960 type check default false\n"
                              "option name UCI_ShowWDL type check default false\n"
                              "option name UCI_LimitStrength type check default false\n"
                              "option name UCI_Elo type spin default 2800 min 1320 max 2800\n"
                              "option name Skill Level type spin default 20 min 0 max 20\n"
                              "option name Use NNUE type check default true\n"
                              "option name EvalFile type string default <embedded>\n"
                              "uciok\n";

// Rank 8 comes first and file a is on the left, with capitals for White and a space for an empty
// square. The tests look for diagrams on standard error.
const char* const START_DIAGRAM =
    "8|rnbqkbnr|\n7|pppppppp|\n6|        |\n5|        |\n4|        |\n3|        |\n2|PPPPPPPP|\n1|RNBQKBNR|\n"
    "  abcdefgh\n";

// The second uci must give the same text as the first, so answering it may not change what is
// reported. Comparing the whole output also catches a stray line between the replies.
TEST_P(Console, BannerAndUciReplyExactly) {
  const EngineRun run = runEngine(GetParam(), "uci\nisready\nuci\nquit\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string(KORVANE_BANNER "\n") + UCI_REPLY + "readyok\n" + UCI_REPLY);
}

TEST_P(Console, CommandWordsInAnyCase) {
  const EngineRun run = runEngine(GetParam(), "IsReady\nUCI\nQUIT\nisready\n");
  EXPECT_EQ(run.status, 0);
  // QUIT ends the program: the last isready is never read.
  EXPECT_EQ(run.out, std::string(KORVANE_BANNER "\nreadyok\n") + UCI_REPLY);
}

// No quit is sent: the loop has to answer what it has read and then end by itself when the input
// closes.
TEST_P(Console, EndOfInputEndsWithStatusZero) {
  const EngineRun run = runEngine(GetParam(), "isready\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, KORVANE_BANNER "\nreadyok\n");
}

// A perft with no depth or with a second argument gets no answer at all, unlike a single bad
// depth, which PerftRefusesBadDepths expects to be reported. The word boar shows that the start of
// a command name is not taken for the command.
TEST_P(Console, UnknownAndIncompleteCommandsAreSilent) {
  const EngineRun run = runEngine(GetParam(), "hello\n\nperft\nperft 1 2\nboar\n");
  EXPECT_EQ(run.out, KORVANE_BANNER "\n");
  EXPECT_EQ(run.err, "");
}

// The second position gives only four FEN fields, so the move counters may be left out.
TEST_P(Console, BoardDiagrams) {
  const EngineRun run = runEngine(GetParam(), "board\nposition fen 8/8/8/8/8/8/8/K6k w - -\nboard\n");
  EXPECT_EQ(run.err, std::string(START_DIAGRAM) +
                         "8|        |\n7|        |\n6|        |\n5|        |\n4|        |\n3|        |\n"
                         "2|        |\n1|K      k|\n  abcdefgh\n");
}

TEST_P(Console, PerftReport) {
  // One engine a perft, so that each report stands alone.
  const EngineRun three = runEngine(GetParam(), "position startpos moves e2e4\nperft 3\n");
  // Depth 0 counts the position itself: one node and no captures.
  const EngineRun zero = runEngine(GetParam(), "perft 0\n");
  std::istringstream lines(three.err + zero.err);
  // An entry that ends in a digit is the complete line, since nothing may follow the prefix. One
  // that ends in a space leaves the number open, because times and speeds vary from run to run.
  const char* const expected[] = {"Nodes: 13160", "Captures: 177", "Time: ", "Nodes/second: ",
                                  "Nodes: 1",     "Captures: 0",   "Time: ", "Nodes/second: "};
  for (const char* prefix : expected) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << three.err << zero.err;
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const std::string number = line.substr(std::string(prefix).size());
    if (std::string(prefix).back() == ' ') {
      ASSERT_FALSE(number.empty());
      EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << line;
      if (std::string(prefix) == "Time: ") {
        // Even the perft of a single node must report a time above zero.
        EXPECT_NE(number, "0");
      }
    } else {
      EXPECT_TRUE(number.empty()) << line;
    }
  }
  // The two reports make eight lines together, and a ninth would be an error.
  std::string rest;
  EXPECT_FALSE(std::getline(lines, rest)) << rest;
}

// A long perft answers isready, and stop or quit end it.
TEST_P(Console, PerftCanBeStopped) {
  EngineProcess engine = startEngine(GetParam());
  std::string line;
  // Takes the banner off the stream, so that the first read in the loop gets the answer to
  // isready.
  ASSERT_TRUE(readLine(engine, line));
  // The order matters: after stop the program must still be running to take the second perft,
  // while quit ends it and lets waitExit see the status.
  for (const char* end : {"stop", "quit"}) {
    sendLine(engine, "perft 99");
    sendLine(engine, "isready");
    // Depth 99 cannot be finished in this time, so readyok has to come while the perft is still at
    // work.
    ASSERT_TRUE(readLine(engine, line, 5000));
    EXPECT_EQ(line, "readyok");
    sendLine(engine, end);
    ASSERT_TRUE(readLine(engine, line, 5000)) << end;
    EXPECT_EQ(line, "info string perft stopped");
  }
  EXPECT_EQ(waitExit(engine, 5000), 0);
}

TEST_P(Console, PerftRefusesBadDepths) {
  // The word 3x shows that the whole argument must be a number; leading digits are not enough.
  const EngineRun run = runEngine(GetParam(), "perft -1\nperft x\nperft 3x\n");
  EXPECT_EQ(run.out, KORVANE_BANNER
            "\n"
            "info string perft needs a depth from 0 to 127\n"
            "info string perft needs a depth from 0 to 127\n"
            "info string perft needs a depth from 0 to 127\n");
  EXPECT_EQ(run.err, "");
}

// Each case first plays g1f3, and the knight on f3 marks the position to be kept. A command that
// took effect in part would lose the mark: in the case ending in e2e3 e7e5, the moves before the
// bad one would leave a king on e3 and no knight on f3. There e7e5 is legal as the second move but
// not as the sixth, when the black king stands on e7.
TEST_P(Console, PositionRefusalsKeepThePreviousPosition) {
  struct Case {
    const char* command;
    // Looked for anywhere in the output, so the wording around it is free to change.
    const char* reason;
  } cases[] = {
      {"position fen 8/8/8/8/8/8/8/K7 w - -", "one black king"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 W - - 0 1", "side to move must be w or b"},
      {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1", "counters"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves e1e3", "illegal move 'e1e3'"},
      {"position startpos moves e2e4 e7e5 e1e2 e8e7 e2e3 e7e5", "illegal move 'e7e5'"},
      {"position startpos moves e2e4 e7", "malformed move 'e7'"},
      {"position startpos moves e7e5", "illegal move 'e7e5'"},
      {"position startposition", "startpos or fen"},
      {"position fen", "placement"},
      {"position", "startpos or fen"},
  };
  for (const Case& c : cases) {
    const EngineRun run =
        runEngine(GetParam(), std::string("position startpos moves g1f3\n") + c.command + "\nboard\n");
    EXPECT_NE(run.out.find("info string "), std::string::npos) << c.command;
    EXPECT_NE(run.out.find(c.reason), std::string::npos) << c.command << " gave " << run.out;
    EXPECT_NE(run.err.find("3|     N  |"), std::string::npos) << c.command << ": position changed";
    // A refused position is no failure of the program, which still ends with status zero.
    EXPECT_EQ(run.status, 0);
  }
}

// Covers repeated spaces, a FEN that stops after the side to move, one without counters, a stray
// word after the counters and an empty move list. In the castling cases e1c1 puts the king on c1
// and the rook on d1, which gives the row with KR after two spaces.
TEST_P(Console, PositionWithFenFormsAndMoves) {
  struct Case {
    const char* command;
    const char* rank;  // a diagram line that must appear
  } cases[] = {
      {"position startpos moves e2e4  e7e5   g1f3", "3|     N  |"},
      {"position fen 4k3/8/8/8/8/8/8/4K2R w moves h1h8", "8|    k  R|"},
      {"position fen 4k3/8/8/8/8/8/8/R3K3 w Q - moves e1c1", "1|  KR    |"},
      {"position fen 4k3/8/8/8/8/8/8/R3K3 w Q - 0 1 moves e1c1", "1|  KR    |"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 startpos", "1|    K   |"},
      {"position startpos moves", "2|PPPPPPPP|"},
  };
  for (const Case& c : cases) {
    const EngineRun run = runEngine(GetParam(), std::string(c.command) + "\nboard\n");
    // An accepted position prints nothing, so the banner stands alone on standard output.
    EXPECT_EQ(run.out, KORVANE_BANNER "\n") << c.command;
    EXPECT_NE(run.err.find(c.rank), std::string::npos) << c.command << "\n" << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, Console, ::testing::ValuesIn(enginePrograms()));

}  // namespace
