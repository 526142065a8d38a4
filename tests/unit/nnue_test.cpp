// The network: loading and its refusals, the accumulators kept from move to
// move against full refreshes, the AVX2 layer against the portable one, the
// engine's incremental evaluation against the plain forward pass, and the
// search evaluating with it on several threads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include "board/fen.h"
#include "movegen/movegen.h"
#include "nnue/accumulator.h"
#include "nnue/simd.h"
#include "search/search.h"
#include "search/tt.h"
#include "support/nnue_support.h"
#include "support/search_support.h"
#include "support/test_support.h"

namespace {

// A file of this process alone: the unit programs of both instruction sets
// run at the same time.
std::string scratchPath(const char* name) { return testing::TempDir() + std::to_string(getpid()) + "_" + name; }

struct StartPosition {
  const char* fen;
  bool chess960;
};
// Castling both ways, en passant and promotions soon in every game; the
// Chess960 ones castle with the king taking its own rook.
const StartPosition STARTS[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
    {"r3k2r/1P4p1/8/3pP3/8/8/1p4P1/R3K2R w KQkq d6 0 1", false},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false},
    {"8/2P1k3/8/3pP3/8/8/4Kp2/8 w - d6 0 1", false},
    {"4k3/pppppppp/8/P1P1P1P1/1p1p1p1p/8/PPPPPPPP/4K3 w - - 0 1", false},
    {"rk5r/p6p/8/8/8/8/P6P/RK5R w HAha - 0 1", true},
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 0 1", true},
    {"2r1k2r/1P6/8/8/8/8/6p1/R3K1R1 w GAhc - 0 1", true},
};

// A move of board chosen at random, preferring castling, en passant,
// promotions and the double steps that allow en passant.
Move randomMove(const Board& board, std::mt19937_64& rng) {
  const MoveList moves = legalMoves(board, board.sideToMove);
  if (moves.empty()) return MOVE_NONE;
  MoveList special;
  for (const Move m : moves)
    if (isCastling(m) || isEnPassant(m) || isPromotion(m) || moveKind(m) == KIND_DOUBLE_PUSH) special.push(m);
  if (!special.empty() && rng() % 2 == 0) return special[int(rng() % special.count)];
  return moves[int(rng() % moves.count)];
}

// Each start played out at random several times: every position of each game.
template <typename Fn>
void forEachGamePosition(uint64_t seed, int gamesPerStart, Fn&& fn) {
  std::mt19937_64 rng(seed);
  for (const StartPosition& start : STARTS)
    for (int game = 0; game < gamesPerStart; ++game) {
      Board board = parseFen(start.fen, start.chess960);
      for (int ply = 0; ply < 80; ++ply) {
        const Move m = randomMove(board, rng);
        if (m == MOVE_NONE || board.fiftyMoveCounter >= 100) break;
        Board child = board;
        makeMove(child, m, board.sideToMove);
        fn(board, m, child);
        board = child;
      }
    }
}

class NnueNetwork : public testing::Test {
 protected:
  void TearDown() override { setCurrentNetwork(nullptr); }
};

std::vector<int16_t> refreshed(const Network& net, const Board& board) {
  std::unique_ptr<int16_t[], AlignedFree> values = alignedAllocate(2 * net.hidden);
  PieceSets sets;
  copyPieceSets(sets, board);
  refreshAccumulator(net, sets, values.get());
  return std::vector<int16_t>(values.get(), values.get() + 2 * net.hidden);
}

TEST_F(NnueNetwork, RefusedFilesLeaveTheCurrentNetwork) {
  const std::vector<uint8_t> good = randomNetworkBytes(256, 1, 1);
  struct Case {
    size_t offset;  // of a 32-bit field to overwrite, or SIZE_MAX for a size change
    uint32_t value;
    int sizeChange;
    const char* reason;
  } cases[] = {
      {0, 0x584E564B, 0, "wrong magic"},  // "KVNX"
      {4, 2, 0, "version 2"},
      {8, 128, 0, "width 128"},
      {12, 4, 0, "4 output buckets"},
      {16, 256, 0, "scales"},
      {20, 32, 0, "scales"},
      {24, 100, 0, "scales"},
      {SIZE_MAX, 0, -1, "size"},
      {SIZE_MAX, 0, 1, "size"},
      {SIZE_MAX, 0, -int(good.size()) + 10, "too short"},
      // The first output weight, beyond what the 16-bit products allow.
      {32 + 2 * (768 * 256 + 256), 128, 0, "output weight of 128"},
  };
  const std::string path = scratchPath("nnue_refused.kvnn");
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    if (c.offset == SIZE_MAX)
      bytes.resize(size_t(int(bytes.size()) + c.sizeChange));
    else if (c.offset >= 32)
      std::memcpy(&bytes[c.offset], &c.value, 2);
    else
      std::memcpy(&bytes[c.offset], &c.value, 4);
    Network untouched;
    untouched.name = "untouched";
    std::string error;
    EXPECT_FALSE(parseNetwork(bytes.data(), bytes.size(), "x", untouched, error)) << c.reason;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(untouched.name, "untouched");

    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const Network* before = &currentNetwork();
    EXPECT_FALSE(loadNetworkFile(path, error)) << c.reason;
    EXPECT_EQ(&currentNetwork(), before);
  }
  std::string error;
  EXPECT_FALSE(loadNetworkFile(path + ".missing", error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
  // Endless or unreadable as a file: refused before anything is read.
  for (const char* special : {"/dev/zero", "/tmp"}) {
    EXPECT_FALSE(loadNetworkFile(special, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  }
  std::remove(path.c_str());
}

TEST_F(NnueNetwork, FilesOfEveryShapeLoadAndTheEmbeddedOneReturns) {
  const std::string path = scratchPath("nnue_shapes.kvnn");
  for (const uint32_t hidden : {256u, 512u, 1024u})
    for (const uint32_t buckets : {1u, 8u}) {
      const std::vector<uint8_t> bytes = randomNetworkBytes(hidden, buckets, hidden + buckets);
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      std::string error;
      ASSERT_TRUE(loadNetworkFile(path, error)) << error;
      EXPECT_EQ(networkShape(currentNetwork()), "768x" + std::to_string(hidden) + "x" + std::to_string(buckets));
      EXPECT_EQ(currentNetwork().name, path);
      int16_t firstBias;
      std::memcpy(&firstBias, &bytes[32 + 2 * 768 * hidden], 2);
      EXPECT_EQ(currentNetwork().featureBias[0], firstBias);
    }
  std::remove(path.c_str());
  useEmbeddedNetwork();
  EXPECT_EQ(currentNetwork().name, "<embedded>");
  EXPECT_EQ(networkShape(currentNetwork()), "768x256x8");
}

// The built-in network sees material, for the side to move.
TEST_F(NnueNetwork, TheEmbeddedNetworkScoresMaterial) {
  const struct {
    const char* fen;
    int low, high;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", -50, 100},
      {"rnbqkbnr/ppp1pppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 40, 300},
      {"rnbqkbnr/ppp1pppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", -300, -10},
      {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 600, 2500},
      {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", 400, 2500},
  };
  useEmbeddedNetwork();
  for (const auto& c : cases) {
    const int cp = referenceEvaluate(currentNetwork(), parseFen(c.fen));
    EXPECT_GE(cp, c.low) << c.fen;
    EXPECT_LE(cp, c.high) << c.fen;
  }
}

// The trained network kept in nets/ loads and sees a queen up from either side.
TEST_F(NnueNetwork, TheKeptTrainedNetworkLoadsAndScoresMaterial) {
  const std::string readme = KORVANE_README;
  const std::string path = readme.substr(0, readme.rfind('/')) + "/nets/round1-768x256x8.kvnn";
  std::string error;
  ASSERT_TRUE(loadNetworkFile(path, error)) << error;
  EXPECT_EQ(networkShape(currentNetwork()), "768x256x8");
  for (const char* fen : {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                          "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"}) {
    const Board board = parseFen(fen);
    const int forWhite = board.sideToMove == WHITE ? referenceEvaluate(currentNetwork(), board)
                                                   : -referenceEvaluate(currentNetwork(), board);
    EXPECT_GT(forWhite, 500) << fen;
  }
  useEmbeddedNetwork();
}

TEST_F(NnueNetwork, AccumulatorsAfterEveryMoveEqualAFullRefresh) {
  for (const auto& shape : {std::pair{256u, 8u}, std::pair{512u, 1u}}) {
    const uint32_t hidden = shape.first, buckets = shape.second;
    const Network net = randomNetwork(hidden, buckets, 7 + hidden);
    int castlings = 0, enPassants = 0, promotions = 0, captures = 0, chess960Castlings = 0;
    forEachGamePosition(hidden, 3, [&](const Board& parent, Move m, const Board& child) {
      castlings += isCastling(m);
      enPassants += isEnPassant(m);
      promotions += isPromotion(m);
      captures += isCapture(m);
      chess960Castlings += isCastling(m) && fileOf(parent.kingSquare[parent.sideToMove]) != 4;
      const std::vector<int16_t> before = refreshed(net, parent);
      std::unique_ptr<int16_t[], AlignedFree> values = alignedAllocate(2 * hidden);
      std::copy(before.begin(), before.end(), values.get());
      PieceSets from, to;
      copyPieceSets(from, parent);
      copyPieceSets(to, child);
      updateAccumulator(net, from, values.get(), to, values.get());
      ASSERT_EQ(std::vector<int16_t>(values.get(), values.get() + 2 * hidden), refreshed(net, child))
          << boardToFen(parent, true) << " " << m;
    });
    EXPECT_GT(castlings, 5);
    EXPECT_GT(chess960Castlings, 0);
    EXPECT_GT(enPassants, 3);
    EXPECT_GT(promotions, 5);
    EXPECT_GT(captures, 50);
  }
}

#ifdef __AVX2__
TEST_F(NnueNetwork, AvxAndPortableLayersGiveTheSameIntegers) {
  const Network net = randomNetwork(512, 8, 3);
  const int h = int(net.hidden);
  std::mt19937_64 rng(5);
  int positions = 0;
  std::unique_ptr<int16_t[], AlignedFree> a = alignedAllocate(h), b = alignedAllocate(h);
  forEachGamePosition(11, 1, [&](const Board&, Move, const Board& board) {
    ++positions;
    const int16_t* rows[32];
    int count = 0;
    for (int c = 0; c < 2; ++c)
      for (int t = 0; t < 6; ++t)
        for (Bitboard set = board.pieces[c][t]; set; set &= set - 1)
          rows[count++] = net.featureRow(featureIndex(board.sideToMove, c, t, __builtin_ctzll(set)));
    nnue_portable::addSub(a.get(), net.featureBias, rows, count, nullptr, 0, h);
    nnue_avx2::addSub(b.get(), net.featureBias, rows, count, nullptr, 0, h);
    ASSERT_EQ(std::memcmp(a.get(), b.get(), 2 * size_t(h)), 0);
    // An update of a few rows in place, then the output of each bucket.
    const int adds = int(rng() % 3), removes = int(rng() % 3);  // every position has its two kings
    nnue_portable::addSub(a.get(), a.get(), rows, adds, rows + count - removes, removes, h);
    nnue_avx2::addSub(b.get(), b.get(), rows, adds, rows + count - removes, removes, h);
    ASSERT_EQ(std::memcmp(a.get(), b.get(), 2 * size_t(h)), 0);
    const int16_t* weights = net.bucketWeights(int(rng() % 8)) + (rng() % 2) * h;
    ASSERT_EQ(nnue_portable::screluDot(a.get(), weights, h), nnue_avx2::screluDot(a.get(), weights, h));
  });
  EXPECT_GE(positions, 300);
  // Accumulators anywhere in the 16-bit range, both ends of the clipping included.
  for (int round = 0; round < 200; ++round) {
    for (int i = 0; i < h; ++i) a[i] = int16_t(rng());
    if (round % 2) a[int(rng() % h)] = round % 4 == 1 ? INT16_MIN : INT16_MAX;
    EXPECT_EQ(nnue_portable::screluDot(a.get(), net.outputWeights, h),
              nnue_avx2::screluDot(a.get(), net.outputWeights, h));
  }
}
#endif

// Random trees walked as the search walks them: children at the next ply,
// siblings overwriting each other, null moves, and only some nodes evaluated.
void walk(AccumulatorStack& stack, const Network& net, const Board& board, int ply, int depth, std::mt19937_64& rng,
          int& evaluated) {
  if (depth == 0 || rng() % 3 == 0) {
    ++evaluated;
    ASSERT_EQ(evaluateAtPly(stack, ply, board), networkScoreToUnits(referenceEvaluate(net, board)))
        << boardToFen(board, true) << " at ply " << ply;
  }
  if (depth == 0) return;
  const MoveList moves = legalMoves(board, board.sideToMove);
  for (int i = 0; i < 3 && !moves.empty(); ++i) {
    Board child = board;
    makeMove(child, moves[int(rng() % moves.count)], board.sideToMove);
    notePosition(stack, ply + 1, child);
    walk(stack, net, child, ply + 1, depth - 1, rng, evaluated);
  }
  if (!inCheck(board, board.sideToMove) && rng() % 2 == 0) {
    Board child = board;
    makeNullMove(child);
    notePosition(stack, ply + 1, child);
    walk(stack, net, child, ply + 1, depth - 1, rng, evaluated);
  }
}

TEST_F(NnueNetwork, IncrementalEvaluationEqualsTheForwardPassOfAFullRefresh) {
  for (const auto& [hidden, buckets] : {std::pair{256u, 8u}, std::pair{1024u, 1u}}) {
    const Network net = randomNetwork(hidden, buckets, 99 + buckets);
    setCurrentNetwork(&net);
    std::mt19937_64 rng(hidden);
    int evaluated = 0;
    const auto owner = std::make_unique<AccumulatorStack>();
    AccumulatorStack& stack = *owner;
    for (const StartPosition& start : STARTS) {
      const Board root = parseFen(start.fen, start.chess960);
      prepareAccumulatorStack(stack, root);
      walk(stack, net, root, 0, 5, rng, evaluated);
      // A position the stack was not told of is still evaluated exactly.
      EXPECT_EQ(evaluateAtPly(stack, 3, root), networkScoreToUnits(referenceEvaluate(net, root)));
      EXPECT_EQ(evaluateAtPly(stack, AccumulatorStack::SIZE + 5, root),
                networkScoreToUnits(referenceEvaluate(net, root)));
    }
    EXPECT_GT(evaluated, 1000);
  }
}

// The search's own evaluations, as the table keeps them, after searches on
// several threads: each one the forward pass of its position.
TEST_F(NnueNetwork, SearchOnThreadsStoresTheNetworksEvaluations) {
  const Network net = randomNetwork(256, 8, 42);
  setCurrentNetwork(&net);
  useNnue = true;
  setThreadCount(3);
  // The last one castles as Chess960 does, the king taking its own rook.
  for (const char* position :
       {"position startpos moves e2e4 e7e5 g1f3", "position fen r3k2r/1P4p1/8/3pP3/8/8/1p4P1/R3K2R w KQkq d6 0 1",
        "position fen rk5r/p6p/8/8/8/8/P6P/RK5R w HAha - 0 1"}) {
    chess960 = std::string(position).find("HAha") != std::string::npos;
    const std::vector<std::string> output = searchLines(position, 7);
    EXPECT_NE(bestmoveOf(output), "") << position;
    const Board& root = engineState().position;
    int checked = 0;
    for (const Move m : legalMoves(root, root.sideToMove)) {
      Board child = root;
      makeMove(child, m, root.sideToMove);
      for (const Move reply : legalMoves(child, child.sideToMove)) {
        Board grandchild = child;
        makeMove(grandchild, reply, child.sideToMove);
        TTEntry entry;
        if (!ttProbe(grandchild, entry) || entry.staticEval == NO_EVAL) continue;
        ++checked;
        EXPECT_EQ(entry.staticEval, networkScoreToUnits(referenceEvaluate(net, grandchild)));
      }
    }
    EXPECT_GT(checked, 10) << position;
  }
  chess960 = false;
  setThreadCount(1);
  useNnue = false;
  ucinewgameCommand(engineState());
}

}  // namespace
