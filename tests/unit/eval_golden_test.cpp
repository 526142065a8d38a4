// The evaluation pinned as a whole: every field of the trace record of the
// positions below, in evaluation units, against tests/data/eval_golden.txt.
// The positions were chosen so that a change of any single weight, term or
// scale factor changes some field. After a deliberate change of the
// evaluation, rewrite the file and review its diff:
//   KORVANE_WRITE_EVAL_GOLDEN=1 build/release/tests/unit_tests_generic --gtest_filter=EvalGolden.*
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "eval/eval_trace.h"
#include "eval/evaluate.h"
#include "unit/eval_helpers.h"

namespace {

// Chosen from played and random positions so that each weight change shows;
// the endings each reach one special score or scale factor.
const char* const GOLDEN_POSITIONS[] = {
    // most terms: outposts of both minors, rams, threats, king danger
    "bbn4r/q1N4k/8/p2P1N2/2PBp2p/3BPP2/P3K1p1/2R2R2 w - - 0 1",
    // king danger on the queen side; free path, backward pawn, rook threats
    "r4Q2/Q1q3pk/3p3p/bbpN3n/BpP2r2/4p1Bn/pP1P1PPP/2KRN2R b - - 1 12",
    // rook and bare king against many queens; open file, outpost reach
    "7R/1q6/6k1/5qq1/7q/b7/1r2q1qq/K1nqnbrq w - - 11 7",
    // doubled pawns, isolated pawns on open files, storms
    "Rq1B4/1n1p1PKN/4pp2/5PP1/4P1P1/1P3kpp/4pp1p/2qQ3r b - - 0 1",
    // knights with rammed pawns, supported pawns
    "3rk1r1/p1p4p/2nb1ppn/1p3bq1/PP2pPPP/3p4/N1PPP1K1/1RBQ1BNR w - - 2 8",
    // backward pawn on an open file, bishop on the long diagonal
    "3R2Q1/RP2Nr2/1p1p4/3p1KP1/2P2N2/Pp2p1P1/k1P3b1/nn3QqQ w - - 0 1",
    // bishop outpost without pawn support, safe checks
    "2k5/5bp1/3Q1N1K/2B2p1N/1pb3pQ/5pn1/Q2pbQp1/7N w - - 0 1",
    // passed pawns, rook and queen squares
    "6R1/r4PP1/2bK1r2/2pr1p1P/6Bb/Qr4Nq/P1kp2Pq/5q2 w - - 0 1",
    // rooks and queens: squares and mobility
    "6K1/5Q2/P2k4/5r1r/1q1Nq1pq/b1B1pq2/1b3rR1/7r b - - 0 1",
    // knights near a king on its first rank
    "4k3/2B3pp/1r3PP1/1P5P/pNP3n1/1PQ2n1R/4Np2/5K1B w - - 2 20",
    // kings among pawns: shelter and storm
    "Q2bQR2/1Pp1RpP1/kQK1P3/4Bp2/1r2P1bQ/p7/2pPB3/2B3N1 b - - 0 1",
    // queen mobility counts, storm around a central king
    "Bq4q1/3qp1P1/3pnp2/4qpK1/1B1N1p1P/2Pq1r2/BkN4P/8 w - - 0 1",
    // minor piece and rook squares
    "5k2/BNP5/b1PR4/5B1r/p1q1r1B1/PPqR4/4PK2/1n6 w - - 0 1",
    // pawn storms on the queen side, king mobility
    "Kb2q3/P2PpP2/pp6/PpP3P1/4p1NP/1k2Q1b1/P1p5/1b1B2rb b - - 0 1",
    // advanced pawns, queen and rook squares
    "2n5/7P/B7/1r5K/P6p/4q1Q1/1PPp1p2/rk6 w - - 0 1",
    // a knight on e6 and pawns near the kings
    "1r3rk1/1bpn1pp1/p2pNq1p/4p2P/1pP5/PP4P1/2PNRP1Q/R1B3K1 w - - 3 22",
    // two castling rights each
    "r3k2r/8/p3Pp1Q/4p3/1p1pP3/2p1PpPr/5P2/R1QNK2R w KQkq - 0 1",
    // queen mobility, king squares
    "5K2/8/2Q5/8/8/3q4/3k4/8 b - - 0 1",
    // one castling right, bishop mobility
    "1r2k2r/4p3/Q1nqP1n1/pP2b1pn/1pq5/1P1b4/2P1pR2/B3K2R w Kk - 0 1",
    // opposite-coloured bishops with other pieces
    "8/r2n3p/7P/PPpB2rk/4p3/2b1N3/8/7K w - - 1 18",
    // pawns around both kings
    "n1Q3B1/p7/2P5/1p1PKp1p/r1p2p1P/p4PPk/P3PP1p/qNR2NR1 w - - 0 1",
    // bishop mobility, king squares
    "5B2/1pRp4/7P/3b2k1/8/2K5/8/1q1B4 b - - 0 1",
    // pawns storming a king on the edge
    "8/8/8/ppp5/2rb1K2/2np2p1/3p4/1q1k4 b - - 3 22",
    // queen and knight against queen: a small lead without pawns
    "2N5/8/8/4k3/8/5Q2/3q4/1K6 w - - 0 1",
    // pawns in front of a king in the corner
    "1r3n2/1p1bBnrk/5Pp1/p2p2Pp/P2Pp3/2PB3P/3N4/R1R3K1 w - - 8 32",
    // queens with many squares
    "1R5K/8/5Q1P/PR2Q3/k6P/5Q2/8/8 b - - 0 1",
    // a rook with no square
    "r2nk2r/1P1p2QQ/1pppp3/4pQB1/1P2pP2/1rP1PBpP/1N3r2/1qnBK2R b Kkq - 0 1",
    // bishop and knight against a bare king
    "3k3B/5N2/8/8/8/8/8/4K3 b - - 5 11",
    // Black: pawn and bishop against a bare king
    "8/k3p3/b7/8/8/K7/8/8 b - - 0 1",
    // pawn storm weights
    "2b1QQ2/1P1p4/P7/p2PnKp1/1p2PpP1/p3Pp2/4P1b1/2bk2R1 b - - 0 1",
    // a king in the corner behind an enemy pawn
    "1R1BR3/kP1R1P2/P4RP1/2Pp2pq/p4q1p/2Pp4/5p2/3n2K1 w - - 0 1",
    // Black slightly ahead with one pawn
    "5n1K/4k2p/QP6/8/3q4/7q/5Q2/8 w - - 0 1",
    // king and pawn against king, Black
    "8/8/8/1p6/7K/1k6/8/8 b - - 21 33",
    // king and pawn against king, White
    "4k3/8/5P2/8/8/4K3/8/8 w - - 4 9",
    // a queen with every square
    "8/k7/8/3q4/8/7Q/2K5/8 b - - 0 1",
    // opposite-coloured bishops near the phase limit
    "8/kp2P3/1P6/1KPp3n/p3p3/2B1P1P1/PR1p4/2N1R1nb b - - 0 1",
    // Black: rooks against a bare king
    "8/8/1k6/2p1bK2/8/p7/2p5/2rr4 w - - 0 29",
    // Black slightly ahead without pawns, against pieces
    "4k3/6R1/3K4/8/8/1q1N4/b7/6B1 w - - 52 27",
    // White: rook and minors against a bare king
    "8/6B1/8/3R4/1K3k2/8/N7/8 b - - 4 24",
    // Black: a bishop against a pawn
    "8/3K4/8/8/8/4b3/7P/5k2 w - - 2 29",
    // Black: a rook against a knight
    "r7/8/8/3N4/8/8/1k3K2/8 b - - 10 23",
    // White ahead with one pawn
    "4R3/8/8/3k3p/2n4P/8/8/1K6 w - - 7 9",
    // White: a knight alone
    "8/8/3N4/8/1k6/8/8/6K1 b - - 23 32",
    // opposite-coloured bishops alone
    "k7/P7/3BP2P/6P1/6b1/2K5/8/8 w - - 1 7",
    // a rook pawn with the wrong bishop
    "k7/8/8/8/P7/8/8/2B1K3 w - - 0 1",
    // two knights against a bare king
    "k7/8/8/8/8/8/8/1NN1K3 w - - 0 1",
    // knight against bishop
    "k7/8/3b4/8/8/8/8/1N2K3 w - - 0 1",
    // rook against rook
    "k7/7r/8/8/8/8/1R6/4K3 w - - 0 1",
    // rook against bishop
    "k7/8/3b4/8/8/8/1R6/4K3 w - - 0 1",
    // Black: two minors against a bare king
    "4n3/8/7b/8/8/7K/8/7k w - - 0 1",
    // White: pawn and knight against a bare king
    "7N/8/8/7P/8/1K6/8/5k2 w - - 0 1",
    // a king on the d-file whose knight guards only the c- and f-files
    "8/1R1b1p1p/2pk4/7n/B2P1Kp1/P3N1P1/7r/8 w - - 2 43",
    // a king on the g-file whose knight guards the e-file
    "1R2rk2/3b1ppp/r1pR1n2/8/B7/P1N3P1/2P4P/6K1 w - - 6 29",
    // a lead of a rook and a pawn against a knight is not small
    "k6n/8/8/4P3/8/8/8/4R1K1 w - - 0 1",
    // a Black bishop on b5, just outside Black's outposts
    "2r2rk1/pp3ppp/4p3/Pb1n4/1bNP3q/1P5P/2QBBPP1/3R1RK1 b - - 2 18",
};

std::string goldenPath() { return std::string(KORVANE_TEST_DATA_DIR) + "/eval_golden.txt"; }

void appendPacked(std::ostringstream& out, const char* name, const PackedScore (&score)[2]) {
  out << "  " << name << ' ' << mgOf(score[WHITE]) << ' ' << egOf(score[WHITE]) << "   " << mgOf(score[BLACK]) << ' '
      << egOf(score[BLACK]) << '\n';
}

// The record of one position: the special endgame's score when one settles
// it, else the final score and every field of the trace.
std::string goldenRecord(const std::string& fen) {
  EvalWorkspace workspace;
  EvalTrace trace;
  bool settled = false;
  const int score = evaluateRecorded(workspace, parseFen(fen), trace, settled);
  std::ostringstream out;
  out << "position " << fen << '\n';
  if (settled) {
    out << "  special " << score << '\n';
    return out.str();
  }
  out << "  final " << trace.final << '\n';
  out << "  total " << trace.totalMg << ' ' << trace.totalEg << '\n';
  out << "  material " << trace.materialMg << ' ' << trace.materialEg << '\n';
  out << "  imbalance " << trace.imbalanceMg << ' ' << trace.imbalanceEg << '\n';
  appendPacked(out, "psqt", trace.psqt);
  appendPacked(out, "mobility", trace.mobility);
  out << "  king-safety " << trace.kingSafety[WHITE] << "   " << trace.kingSafety[BLACK] << '\n';
  appendPacked(out, "pieces", trace.pieces);
  appendPacked(out, "threats", trace.threats);
  appendPacked(out, "pawns", trace.pawns);
  return out.str();
}

std::string goldenText() {
  std::string text =
      "# Evaluation trace records (white mg eg, black mg eg where a field has two halves per colour).\n"
      "# Written by the EvalGolden test with KORVANE_WRITE_EVAL_GOLDEN=1; do not edit by hand.\n";
  for (const char* fen : GOLDEN_POSITIONS) text += goldenRecord(fen);
  return text;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

TEST(EvalGolden, TraceRecordsMatchTheGoldenFile) {
  const ScaleSettings defaults(100, 100);
  const std::string actual = goldenText();
  const char* write = std::getenv("KORVANE_WRITE_EVAL_GOLDEN");
  if (write && *write) {
    std::ofstream(goldenPath()) << actual;
    GTEST_SKIP() << "wrote " << goldenPath();
  }
  std::ifstream file(goldenPath());
  ASSERT_TRUE(file) << "missing " << goldenPath();
  std::stringstream expected;
  expected << file.rdbuf();

  // Every differing line, under the position it belongs to.
  const std::vector<std::string> want = lines(expected.str()), got = lines(actual);
  std::string diff, position, shown;
  int differences = 0;
  for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string w = i < want.size() ? want[i] : "(end of file)";
    const std::string g = i < got.size() ? got[i] : "(end of records)";
    if (g.rfind("position ", 0) == 0) position = g;
    if (w == g || ++differences > 40) continue;
    if (position != shown) diff += (shown = position) + "\n";
    diff += "    expected: " + w + "\n    actual:   " + g + "\n";
  }
  EXPECT_EQ(differences, 0) << "the evaluation differs from " << goldenPath() << ":\n"
                            << diff << "(rewrite the file with KORVANE_WRITE_EVAL_GOLDEN=1 if the change is meant)";
}

}  // namespace
