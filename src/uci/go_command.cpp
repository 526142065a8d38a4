// go: read the limits of a search into the TimeManagement record, the root
// move restriction into searchMoves, and start the search thread.
#include <algorithm>
#include <optional>
#include <system_error>

#include "board/fen.h"
#include "board/output.h"
#include "search/search.h"
#include "search/search_flags.h"
#include "uci/commands.h"
#include "uci/numbers.h"
#include "uci/time_allocation.h"

namespace {

bool contains(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

// The value of a keyword: the word right after the first word equal to it.
// No value (keyword absent or last) gives nullopt; a value that is not a
// number sets bad.
std::optional<int64_t> keywordValue(const std::vector<std::string>& words, const char* keyword, bool& bad,
                                    std::string& badWord) {
  for (size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i] == keyword) {
      int64_t value;
      if (!parseInteger(words[i + 1], value)) {
        bad = true;
        badWord = keyword;
        return std::nullopt;
      }
      return std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
    }
  return std::nullopt;
}

void readSearchMoves(UciState& state) {
  const std::vector<std::string>& words = state.words;
  size_t i = std::find(words.begin(), words.end(), "searchmoves") - words.begin();
  if (i >= words.size()) return;
  ++i;
  if (i >= words.size() || words[i].size() <= 3) return;
  for (;;) {
    const std::string& word = words[i];
    if (word.size() < 2 || word[1] < '0' || word[1] > '9') return;
    // Only well-formed move words are read; the search keeps the legal ones.
    if (isMoveText(word) && state.searchMoves.count < MAX_MOVES)
      state.searchMoves.push(parseMove(state.position, word).move);
    if (i + 1 >= words.size() || words[i + 1].size() < 4) return;
    ++i;
  }
}

}  // namespace

void goCommand(UciState& state) {
  const std::string& line = state.line;
  const std::vector<std::string>& words = state.words;

  // Read every limit first: a value that is not a number refuses the whole command.
  bool bad = false;
  std::string badWord;
  const std::optional<int64_t> moveTime = keywordValue(words, "movetime", bad, badWord);
  const std::optional<int64_t> depth = keywordValue(words, "depth", bad, badWord);
  const bool white = state.position.sideToMove == WHITE;
  const std::optional<int64_t> ownTime = keywordValue(words, white ? "wtime" : "btime", bad, badWord);
  const std::optional<int64_t> increment = keywordValue(words, white ? "winc" : "binc", bad, badWord);
  const std::optional<int64_t> movesToGo = keywordValue(words, "movestogo", bad, badWord);
  if (bad) {
    writeLine("info string go " + badWord + " needs a number");
    return;
  }

  state.searchMoves.clear();
  if (contains(line, "ponder")) pondering = true;
  if (contains(line, "searchmoves")) readSearchMoves(state);

  TimeManagement& tm = state.timeManagement;
  if (contains(line, "movetime") && words.size() >= 3 && moveTime) {
    tm.mode = MODE_MOVE_TIME;
    tm.allotment = int32_t(*moveTime);
  } else if (contains(line, "depth") && words.size() >= 3 && depth) {
    tm.mode = MODE_DEPTH;
    tm.allotment = int32_t(std::min<int64_t>(*depth, 127));
  } else if (contains(line, "infinite")) {
    tm.mode = MODE_DEPTH;
    tm.allotment = 127;
  } else if ((contains(line, "wtime") || contains(line, "btime")) && ownTime) {
    // A clock line without the side to move's own time sets no clock limit.
    const Allotment a = allocateTime(*ownTime, increment.value_or(0), movesToGo, state.position.moveNumber,
                                     state.bufferTime);
    tm.mode = MODE_CLOCK;
    tm.allotment = a.allotment;
    tm.maxAllotment = a.maxAllotment;
  }

  // The previous search thread must be gone before the flags are cleared, or
  // its helper threads would see them cleared and search on.
  if (state.searchThread.joinable()) state.searchThread.join();
  searchStopped = false;
  abortSearch = false;
  try {
    state.searchThread = std::thread(startSearch, &state.position, &state.timeManagement, &state.searchMoves);
  } catch (const std::system_error&) {
    searchStopped = true;
    abortSearch = true;
    writeLine("info string go could not start the search thread");
  }
}
