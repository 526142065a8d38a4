// setoption: change one of the options that uci declares. Only dispatched
// while no search runs, so nothing changes under a running search.
#include <algorithm>
#include <new>

#include "board/output.h"
#include "eval/evaluate.h"
#include "search/search.h"
#include "search/tt.h"
#include "tablebase/tablebase.h"
#include "uci/command_loop.h"
#include "uci/commands.h"
#include "uci/numbers.h"

namespace {

bool readNumber(const std::string& word, const char* option, int64_t& value) {
  if (parseInteger(word, value)) return true;
  writeLine(std::string("info string Option ") + option + " needs a number.");
  return false;
}

std::string foldedWord(std::string word) {
  for (char& c : word)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return word;
}

// The option's name: the words after name, up to value or the end of the line.
std::string optionName(const std::vector<std::string>& words, size_t end) {
  std::string name;
  for (size_t i = 2; i < end; ++i) name += (i > 2 ? " " : "") + words[i];
  return name;
}

}  // namespace

void setoptionCommand(UciState& state) {
  const std::vector<std::string>& words = state.words;
  const size_t valueAt = size_t(std::find(words.begin() + 1, words.end(), "value") - words.begin());
  const bool named = words.size() >= 2 && words[1] == "name";

  // A button has no value.
  if (named && optionName(words, valueAt) == "clear hash") {
    clearSearchTables();
    return;
  }
  if (words.size() < 5) return;  // too short to set anything: ignored, as a client expects
  if (!named || valueAt < 3 || valueAt + 1 >= words.size()) {
    writeLine("info string Invalid option format.");
    return;
  }
  const std::string name = optionName(words, valueAt);
  const std::string& valueWord = words[valueAt + 1];
  int64_t value = 0;

  if (name == "threads") {
    if (!readNumber(valueWord, "Threads", value)) return;
    const int wanted = int(std::clamp<int64_t>(value, 1, 128));
    try {
      setThreadCount(wanted);
    } catch (const std::bad_alloc&) {
      setThreadCount(int(threadDataList.size()));
      writeLine("info string Threads: memory for " + std::to_string(wanted) + " threads is not available; using " +
                std::to_string(threadCount) + ".");
    }
  } else if (name == "hash") {
    if (!readNumber(valueWord, "Hash", value)) return;
    const uint64_t wanted = uint64_t(std::clamp<int64_t>(value, 1, 1048576));
    const uint64_t got = ttResize(wanted);
    if (got < wanted)
      writeLine("info string Hash: " + std::to_string(wanted) + " MB cannot be allocated; using " +
                std::to_string(got) + " MB.");
  } else if (name == "ponder") {
    // Accepted; pondering is driven by go ponder.
  } else if (name == "multipv") {
    if (!readNumber(valueWord, "MultiPV", value)) return;
    multiPV = int32_t(std::clamp<int64_t>(value, 1, 256));
  } else if (name == "buffertime") {
    if (!readNumber(valueWord, "BufferTime", value)) return;
    state.bufferTime = int32_t(std::clamp<int64_t>(value, 0, 5000));
  } else if (name == "syzygypath") {
    // The whole rest of the line, inner spaces and case as sent: a directory name may hold spaces.
    loadTablebases(textFrom(state, valueAt + 1));
  } else if (name == "scalematerial") {
    if (!readNumber(valueWord, "ScaleMaterial", value)) return;
    scaleMaterial = int32_t(std::clamp<int64_t>(value, 0, 500));
  } else if (name == "scalekingsafety") {
    if (!readNumber(valueWord, "ScaleKingSafety", value)) return;
    scaleKingSafety = int32_t(std::clamp<int64_t>(value, 0, 500));
  } else if (name == "uci_chess960") {
    // Read by position, go searchmoves, board and the search's move text. The
    // current position stays as it is.
    const std::string flag = foldedWord(valueWord);
    if (flag != "true" && flag != "false") {
      writeLine("info string Option UCI_Chess960 needs true or false.");
      return;
    }
    chess960 = flag == "true";
  } else {
    writeLine("info string Invalid option.");
  }
}
