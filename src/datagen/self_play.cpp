/*
 * Plays the engine against itself and turns the quiet positions of the game into training records.
 * An opening is drawn and searched briefly, and drawn again if lopsided; then a loop tests for the
 * end of the game, searches, perhaps keeps the position, updates the adjudication streaks and
 * plays the move found. The searches share the process's global state (stop flags, thread data 0,
 * search tables), so games in one process must run one after another. Records are packed after the
 * loop, once the result is known.
 */
#include "datagen/self_play.h"

#include <algorithm>
#include <cstdlib>

#include "board/attacks.h"
#include "board/fen.h"
#include "datagen/game_rng.h"
#include "datagen/quiet_filter.h"
#include "eval/eval_trace.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "search/search_params.h"
#include "search/stop_signals.h"
#include "search/thread_data.h"
#include "search/tt.h"
#include "tablebase/tablebase.h"

namespace {

// Internal units (128 to a pawn).
constexpr int LOPSIDED_OPENING = 1000 * 128 / 100;
constexpr int WIN_ADJUDICATION = 2500 * 128 / 100;
constexpr int WIN_PLIES = 8;  // four moves by each side
// Integer division makes this 12, so scores from -12 to 12 count as level.
constexpr int DRAW_ADJUDICATION = 10 * 128 / 100;
constexpr int DRAW_PLIES = 10;
constexpr int DRAW_FROM_PLY = 80;
constexpr int MAX_GAME_PLIES = 600;
constexpr uint64_t OPENING_CHECK_NODES = 1000;

// The game so far: the current position and the keys of the positions since
// the last irreversible move, for the search's repetition checks and ours.
struct Game {
  Board board;
  std::vector<uint64_t> keys;  // positions before each reversible move, oldest first
  int ply = 0;

  void play(Move move) {
    const uint64_t before = board.zobristKey;
    makeMove(board, move, board.sideToMove);
    // A zero counter means the move was irreversible: no earlier position can recur, so the keys
    // are dropped.
    if (board.fiftyMoveCounter == 0)
      keys.clear();
    else
      keys.push_back(before);
    ++ply;
  }

  // Whether the current position occurs for the third time.
  bool threefold() const {
    // The current position is not among the keys, so two earlier matches make the third
    // occurrence.
    int seen = 0;
    for (const uint64_t key : keys) seen += key == board.zobristKey;
    return seen >= 2;
  }
};

// The search of the current position under the node limits: its result for the side to move.
SearchResult search(const Game& game, uint64_t softNodes, uint64_t hardNodes) {
  SearchThreadData& td = *threadDataList[0];
  // When the history is longer than the limit, the newest keys are the ones copied.
  const int count = std::min<int>(int(game.keys.size()), GAME_HISTORY_LIMIT);
  std::copy(game.keys.end() - count, game.keys.end(), td.historyKeys);
  td.historyCount = count;
  td.historyRootIndex = count - 1;
  TimeManagement tm;
  // The depth limit is set to the maximum, which leaves the node limits to bound the search.
  tm.mode = MODE_DEPTH;
  tm.allotment = MAX_DEPTH;
  tm.nodeLimit = hardNodes;
  tm.softNodeLimit = softNodes;
  const MoveList noRestriction{};
  // Both flags must be down before the search starts; they are raised again once it has returned.
  searchStopped = false;
  abortSearch = false;
  startSearch(&game.board, &tm, &noRestriction);
  searchStopped = true;
  abortSearch = true;
  return lastSearchResult;
}

bool gameOverByRule(const Game& game) {
  return legalMoves(game.board, game.board.sideToMove).empty() || game.board.fiftyMoveCounter >= 100 ||
         game.threefold() || insufficientMaterial(game.board);
}

// The start position and 8 or 9 random legal plies, drawn again until the
// position is playable and not already decided.
Game openingOf(GameRng& rng, const SelfPlaySettings& settings) {
  // A rejected opening has used up random numbers, so the next try differs, yet the sequence still
  // follows from the seed and game index.
  for (;;) {
    Game game;
    game.board = settings.frc ? parseFen(chess960StartFen(int(rng.below(960))), true) : parseFen(START_FEN);
    // With 8 plies White moves first after the opening, with 9 Black does.
    const int plies = 8 + int(rng.below(2));
    bool ok = true;
    for (int i = 0; i < plies && ok; ++i) {
      const MoveList moves = legalMoves(game.board, game.board.sideToMove);
      if (moves.empty()) {
        ok = false;
        break;
      }
      game.play(moves[int(rng.below(uint32_t(moves.count)))]);
    }
    // Tested before the probe, so the search gets a position with at least one legal move.
    if (!ok || gameOverByRule(game)) continue;
    // Empties what earlier games or rejected openings left in the tables, which could otherwise
    // change the probe's score.
    clearSearchTables();
    const SearchResult probe = search(game, OPENING_CHECK_NODES, 8 * OPENING_CHECK_NODES);
    if (std::abs(probe.score) > LOPSIDED_OPENING) continue;
    return game;
  }
}

// For example, Black to move and mated is outcome -1, which is negated to 1: a win for White.
RecordResult resultForWhite(int sideToMove, int sideToMoveOutcome) {  // outcome: 1 win, 0 draw, -1 loss
  const int white = sideToMove == WHITE ? sideToMoveOutcome : -sideToMoveOutcome;
  return white > 0 ? RECORD_WHITE_WIN : white < 0 ? RECORD_BLACK_WIN : RECORD_DRAW;
}

}  // namespace

// Peels n apart by remainders 4, 4, 6 and leaves 0 to 9 for the knights. For 518: bishops on f and
// c, queen on d, then knight pair 5, {1, 3}, on b and g; rook, king and rook fill a, e and h.
std::string chess960StartFen(int n) {
  char rank[8];
  std::fill(rank, rank + 8, ' ');
  auto place = [&rank](int index, char piece) {  // on the index-th empty square
    // The index falls on empty squares alone, since the && skips the decrement on occupied ones.
    for (int file = 0; file < 8; ++file)
      if (rank[file] == ' ' && index-- == 0) {
        rank[file] = piece;
        return;
      }
  };
  rank[2 * (n % 4) + 1] = 'B';
  n /= 4;
  rank[2 * (n % 4)] = 'B';
  n /= 4;
  place(n % 6, 'Q');
  n /= 6;
  static const int knights[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  // The second knight's index counts the squares left after the first is placed.
  place(knights[n][0], 'N');
  place(knights[n][1] - 1, 'N');
  // Three squares are left, so filling them in this order puts the king between the rooks.
  place(0, 'R');
  place(0, 'K');
  place(0, 'R');
  std::string white(rank, rank + 8), black = white;
  for (char& c : black) c = char(c - 'A' + 'a');
  // Castling rights are written as rook files, the one nearest h first: HAha for position 518.
  std::string castling;
  for (int file = 7; file >= 0; --file)
    if (white[size_t(file)] == 'R') castling += char('A' + file);
  for (int file = 7; file >= 0; --file)
    if (white[size_t(file)] == 'R') castling += char('a' + file);
  return black + "/pppppppp/8/8/8/8/PPPPPPPP/" + white + " w " + castling + " - 0 1";
}

bool insufficientMaterial(const Board& board) {
  for (int colour = 0; colour < 2; ++colour)
    if (board.pieces[colour][PAWN] | board.pieces[colour][ROOK] | board.pieces[colour][QUEEN]) return false;
  const Bitboard knights = board.pieces[WHITE][KNIGHT] | board.pieces[BLACK][KNIGHT];
  const Bitboard bishops = board.pieces[WHITE][BISHOP] | board.pieces[BLACK][BISHOP];
  const int minors = __builtin_popcountll(knights | bishops);
  if (minors <= 1) return true;
  constexpr Bitboard DARK = 0xAA55AA55AA55AA55ULL;
  // Any number of bishops on one square colour counts as insufficient; two minor pieces including
  // a knight do not.
  return knights == 0 && ((bishops & DARK) == 0 || (bishops & ~DARK) == 0);
}

std::vector<TrainingRecord> playSelfPlayGame(uint64_t seed, uint64_t gameIndex, const SelfPlaySettings& settings) {
  GameRng rng(seed, gameIndex);
  Game game = openingOf(rng, settings);
  clearSearchTables();

  struct Kept {
    Board board;
    int whiteScore;
  };
  std::vector<Kept> kept;
  // Stays a draw unless a branch below sets it, so the breaks for the rule draws, the ply limit
  // and the level streak need no assignment.
  RecordResult result = RECORD_DRAW;
  int winStreak = 0, lossStreak = 0, drawStreak = 0;  // plies: White ahead, Black ahead, level
  for (;;) {
    const Board& board = game.board;
    const int us = board.sideToMove;
    // Comes before the fifty-move test, so a mate delivered on the hundredth ply still counts as a
    // win.
    if (legalMoves(board, us).empty()) {
      result = inCheck(board, us) ? resultForWhite(us, -1) : RECORD_DRAW;
      break;
    }
    if (board.fiftyMoveCounter >= 100 || game.threefold() || insufficientMaterial(board) || game.ply >= MAX_GAME_PLIES)
      break;
    if (settings.tablebases && __builtin_popcountll(allPieces(board)) <= maxTablebasePieces && !board.castlingRights) {
      ProbeOutcome outcome;
      const Wdl wdl = probeWdl(board, outcome);
      if (outcome != PROBE_FAILED) {
        // Any table value other than a plain win or loss is recorded as a draw.
        result = resultForWhite(us, wdl == WDL_WIN ? 1 : wdl == WDL_LOSS ? -1 : 0);
        break;
      }
    }

    const SearchResult found = search(game, settings.softNodes, settings.hardNodes);
    const int whiteScore = us == WHITE ? found.score : -found.score;
    // The filter takes the mover's score, while the record stores White's, in centipawns.
    if (isQuietPosition(board, found.bestMove, found.score)) kept.push_back({board, toCentipawns(whiteScore)});

    // One score short of the threshold resets a streak. Consecutive plies alternate the side
    // searching, so both sides' searches must agree on the verdict.
    winStreak = whiteScore >= WIN_ADJUDICATION ? winStreak + 1 : 0;
    lossStreak = whiteScore <= -WIN_ADJUDICATION ? lossStreak + 1 : 0;
    drawStreak = std::abs(whiteScore) <= DRAW_ADJUDICATION ? drawStreak + 1 : 0;
    if (winStreak >= WIN_PLIES || lossStreak >= WIN_PLIES) {
      result = winStreak >= WIN_PLIES ? RECORD_WHITE_WIN : RECORD_BLACK_WIN;
      break;
    }
    // Level plies before ply 80 count too: a streak begun at ply 71 ends the game at ply 80.
    if (game.ply >= DRAW_FROM_PLY && drawStreak >= DRAW_PLIES) break;
    game.play(found.bestMove);
  }

  std::vector<TrainingRecord> records;
  records.reserve(kept.size());
  for (const Kept& k : kept) records.push_back(packTrainingRecord(k.board, k.whiteScore, result));
  return records;
}
