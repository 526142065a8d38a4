// go: read the limits of a search into the TimeManagement record, the root
// move restriction into searchMoves, and start the search thread. A go always
// ends in exactly one bestmove: a value that cannot be read is reported and
// treated as missing, and the search runs with the limits that could be read.
#include <algorithm>
#include <optional>
#include <system_error>

#include "board/fen.h"
#include "board/output.h"
#include "search/search.h"
#include "search/stop_signals.h"
#include "search/time_manager.h"
#include "uci/commands.h"
#include "uci/nnue_options.h"
#include "uci/numbers.h"

namespace {

using Words = std::vector<std::string>;

bool hasWord(const Words& words, const char* word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The value of a keyword: the word right after the first word equal to it.
// nullopt when the keyword is absent, has no value or its value is not a
// number; the last two are reported.
std::optional<int64_t> keywordValue(const Words& words, const char* keyword) {
  const auto at = std::find(words.begin(), words.end(), keyword);
  if (at == words.end()) return std::nullopt;
  int64_t value;
  if (at + 1 == words.end() || !parseInteger(*(at + 1), value)) {
    writeLine(std::string("info string go ") + keyword + " needs a number");
    return std::nullopt;
  }
  return std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
}

void readSearchMoves(UciState& state) {
  const Words& words = state.words;
  size_t i = size_t(std::find(words.begin(), words.end(), "searchmoves") - words.begin());
  if (i >= words.size()) return;
  ++i;
  if (i >= words.size() || words[i].size() <= 3) return;
  for (;;) {
    const std::string& word = words[i];
    if (word.size() < 2 || word[1] < '0' || word[1] > '9') return;
    // Only well-formed move words are read; the search keeps the legal ones.
    if (isMoveText(word) && state.searchMoves.count < MAX_MOVES)
      state.searchMoves.push(parseMove(state.position, word, chess960).move);
    if (i + 1 >= words.size() || words[i + 1].size() < 4) return;
    ++i;
  }
}

// Reads the limits of the line into tm. A line that names no limit at all
// leaves tm as the previous go left it.
void readLimits(UciState& state, TimeManagement& tm) {
  const Words& words = state.words;
  const bool white = state.position.sideToMove == WHITE;
  const char* ownClock = white ? "wtime" : "btime";
  const std::optional<int64_t> moveTime = keywordValue(words, "movetime");
  const std::optional<int64_t> depth = keywordValue(words, "depth");
  const std::optional<int64_t> nodes = keywordValue(words, "nodes");
  const std::optional<int64_t> mate = keywordValue(words, "mate");
  const std::optional<int64_t> ownTime = keywordValue(words, ownClock);
  const std::optional<int64_t> increment = keywordValue(words, white ? "winc" : "binc");
  const std::optional<int64_t> movesToGo = keywordValue(words, "movestogo");
  const bool infinite = hasWord(words, "infinite");
  const bool clock = hasWord(words, "wtime") || hasWord(words, "btime");
  const bool namesLimit = hasWord(words, "movetime") || hasWord(words, "depth") || hasWord(words, "nodes") ||
                          hasWord(words, "mate") || infinite || clock;
  if (!namesLimit) return;

  tm = TimeManagement{};
  if (moveTime) {
    tm.mode = MODE_MOVE_TIME;
    tm.allotment = int32_t(*moveTime);
  } else if (depth) {
    tm.mode = MODE_DEPTH;
    tm.allotment = int32_t(std::min<int64_t>(*depth, 127));
  } else if (infinite || nodes || mate) {
    tm.mode = MODE_DEPTH;
    tm.allotment = 127;
  } else if (ownTime) {
    const Allotment a =
        allocateTime(*ownTime, increment.value_or(0), movesToGo, state.position.moveNumber, state.bufferTime);
    tm.mode = MODE_CLOCK;
    tm.allotment = a.allotment;
    tm.maxAllotment = a.maxAllotment;
  }
  // A clock without the side to move's own time, or limits that could not be
  // read, leave mode 0: one iteration, then the bestmove.
  if (nodes) tm.nodeLimit = uint64_t(std::max<int64_t>(*nodes, 1));
  if (mate) tm.mateLimit = int32_t(std::max<int64_t>(*mate, 1));
  // Looking for a mate with nothing else to end the search goes on as an
  // analysis does, until stop.
  tm.infinite = infinite || (mate && !moveTime && !depth && !nodes && !ownTime);
  tm.untilStop = infinite;
}

}  // namespace

void goCommand(UciState& state) {
  const Words& words = state.words;
  const auto perftAt = std::find(words.begin(), words.end(), "perft");
  if (perftAt != words.end()) {
    if (perftAt + 1 == words.end()) return writeLine("info string perft needs a depth from 0 to 127");
    return perftCommand(state, *(perftAt + 1), true);
  }

  state.searchMoves.clear();
  readLimits(state, state.timeManagement);
  readSearchMoves(state);

  // The previous search thread must be gone before the flags are cleared, or
  // its helper threads would see them cleared and search on.
  if (state.searchThread.joinable()) state.searchThread.join();
  announceEvaluationOnce(state);
  stopReceived = false;
  state.countsToEnd = false;
  pondering = hasWord(words, "ponder");
  searchStopped = false;
  abortSearch = false;
  try {
    state.searchThread = std::thread(startSearch, &state.position, &state.timeManagement, &state.searchMoves);
  } catch (const std::system_error&) {
    searchStopped = true;
    abortSearch = true;
    pondering = false;
    writeLine("info string go could not start the search thread");
    writeLine("bestmove (none)");
  }
}
