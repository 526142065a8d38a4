// setoption: change one of the options that uci declares. Only dispatched
// while no search runs, so nothing changes under a running search.
#include <algorithm>
#include <new>

#include "board/output.h"
#include "eval/evaluate.h"
#include "search/search.h"
#include "search/tt.h"
#include "tablebase/tablebase.h"
#include "uci/commands.h"
#include "uci/numbers.h"

namespace {

bool readNumber(const std::string& word, const char* option, int64_t& value) {
  if (parseInteger(word, value)) return true;
  writeLine(std::string("info string Option ") + option + " needs a number.");
  return false;
}

}  // namespace

void setoptionCommand(UciState& state) {
  const std::vector<std::string>& words = state.words;
  if (words[1] != "name" || words[3] != "value") {
    writeLine("info string Invalid option format.");
    return;
  }
  const std::string& name = words[2];
  const std::string& valueWord = words[4];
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
    std::string path = words[4];
    for (size_t i = 5; i < words.size(); ++i) path += " " + words[i];
    loadTablebases(path);
  } else if (name == "scalematerial") {
    if (!readNumber(valueWord, "ScaleMaterial", value)) return;
    scaleMaterial = int32_t(std::clamp<int64_t>(value, 0, 500));
  } else if (name == "scalekingsafety") {
    if (!readNumber(valueWord, "ScaleKingSafety", value)) return;
    scaleKingSafety = int32_t(std::clamp<int64_t>(value, 0, 500));
  } else {
    writeLine("info string Invalid option.");
  }
}
