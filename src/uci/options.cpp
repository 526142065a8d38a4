/*
 * Builds the table of UCI options, formats a row as its declaration and finds a row by name. Each
 * row carries the action that setoptionCommand runs once it has parsed the value and clamped a
 * number to the row's range, so the setters cast without checking again. Some actions store into
 * UciState or engine globals, others resize or clear tables or load files. The lookup works on the
 * single copy that uciOptions keeps.
 */
#include "uci/options.h"

#include <new>
#include <utility>

#include "board/output.h"
#include "eval/evaluate.h"
#include "search/search.h"
#include "search/strength_limit.h"
#include "search/thread_data.h"
#include "search/tt.h"
#include "search/tuning_registry.h"
#include "search/wdl_model.h"
#include "tablebase/tablebase.h"
#include "uci/nnue_options.h"

namespace {

void setThreads(UciState&, int64_t value) {
  const int wanted = int(value);
  try {
    setThreadCount(wanted);
  } catch (const std::bad_alloc&) {
    // When memory runs out, the count falls back to the number of records threadDataList holds at
    // that point, and the message gives the count really in use.
    setThreadCount(int(threadDataList.size()));
    writeLine("info string Threads: memory for " + std::to_string(wanted) + " threads is not available; using " +
              std::to_string(threadCount) + ".");
  }
}

void setHash(UciState&, int64_t value) {
  const uint64_t got = ttResize(uint64_t(value));
  // A smaller table is accepted and reported, not treated as an error: asking for 4096 and getting
  // 1024 prints both numbers.
  if (got < uint64_t(value))
    writeLine("info string Hash: " + std::to_string(value) + " MB cannot be allocated; using " + std::to_string(got) +
              " MB.");
}

// BufferTime and Move Overhead both write this field, so the one set last wins. The next go with a
// clock passes it to allocateTime.
void setBufferTime(UciState& state, int64_t value) { state.bufferTime = int32_t(value); }

void ignore(UciState&, int64_t) {}  // Ponder: pondering is driven by go ponder

UciOption spin(const char* name, int64_t value, int64_t min, int64_t max,
               std::function<void(UciState&, int64_t)> apply) {
  // The two null members are the text and button actions, which setValue does not call for a spin.
  return {name, OptionType::SPIN, value, min, max, nullptr, std::move(apply), nullptr, nullptr};
}

// Each row must fill the action that fits its type: applyNumber for spin and check, applyText for
// string, press for button. The setoption code calls it without testing, and an empty
// std::function throws. Building the table runs no action, so listing a default does not put it
// into effect.
std::vector<UciOption> declareOptions() {
  std::vector<UciOption> options = {
      spin("Threads", 1, 1, MAX_THREADS, setThreads),
      spin("Hash", 16, 1, 1048576, setHash),
      {"Clear Hash", OptionType::BUTTON, 0, 0, 0, nullptr, nullptr, nullptr, [](UciState&) { clearSearchTables(); }},
      {"Ponder", OptionType::CHECK, 0, 0, 1, nullptr, ignore, nullptr, nullptr},
      spin("MultiPV", 1, 1, 256, [](UciState&, int64_t v) { multiPV = int32_t(v); }),
      spin("BufferTime", 300, 0, 5000, setBufferTime),
      spin("Move Overhead", 300, 0, 5000, setBufferTime),  // the name GUIs use for the same reserve
      {"SyzygyPath", OptionType::STRING, 0, 0, 0, "<empty>", nullptr,
       [](UciState&, const std::string& path) { loadTablebases(path); }, nullptr},
      spin("SyzygyProbeDepth", 1, 1, 127, [](UciState&, int64_t v) { syzygyProbeDepth = int32_t(v); }),
      {"Syzygy50MoveRule", OptionType::CHECK, 1, 0, 1, nullptr, [](UciState&, int64_t v) { syzygy50MoveRule = v != 0; },
       nullptr, nullptr},
      spin("SyzygyProbeLimit", 6, 0, 6, [](UciState&, int64_t v) { syzygyProbeLimit = int32_t(v); }),
      spin("ScaleMaterial", 100, 0, 500, [](UciState&, int64_t v) { scaleMaterial = int32_t(v); }),
      spin("ScaleKingSafety", 100, 0, 500, [](UciState&, int64_t v) { scaleKingSafety = int32_t(v); }),
      // Read by position, go searchmoves, board and the search's move text;
      // the current position stays as it is.
      {"UCI_Chess960", OptionType::CHECK, 0, 0, 1, nullptr, [](UciState&, int64_t v) { chess960 = v != 0; }, nullptr,
       nullptr},
      {"UCI_ShowWDL", OptionType::CHECK, 0, 0, 1, nullptr, [](UciState&, int64_t v) { showWdl = v != 0; }, nullptr,
       nullptr},
      // Below full strength: UCI_Elo when UCI_LimitStrength is on, else Skill Level below 20.
      {"UCI_LimitStrength", OptionType::CHECK, 0, 0, 1, nullptr,
       [](UciState&, int64_t v) { strengthOptions.limitStrength = v != 0; }, nullptr, nullptr},
      spin("UCI_Elo", STRENGTH_MAX_ELO, STRENGTH_MIN_ELO, STRENGTH_MAX_ELO,
           [](UciState&, int64_t v) { strengthOptions.elo = int(v); }),
      spin("Skill Level", SKILL_LEVEL_MAX, 0, SKILL_LEVEL_MAX,
           [](UciState&, int64_t v) { strengthOptions.skillLevel = int(v); }),
      {"Use NNUE", OptionType::CHECK, 1, 0, 1, nullptr, setUseNnue, nullptr, nullptr},
      {"EvalFile", OptionType::STRING, 0, 0, 0, "<embedded>", nullptr, setEvalFile, nullptr},
  };
#ifdef KORVANE_TUNE
  // The setter keeps the pointer t, so the Tunable objects must live as long as the static table.
  for (const Tunable* t : tunables())
    options.push_back(
        spin(t->name, t->defaultValue, t->min, t->max, [t](UciState&, int64_t v) { setTunable(*t, int(v)); }));
#endif
  return options;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Names typed by the user arrive already folded to lower case by readCommandLine, while the table
// keeps the declared capitals, so both sides are folded here.
bool sameIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  // Both strings must end together; otherwise "Has" would match "Hash".
  return i == a.size() && !b[i];
}

}  // namespace

const std::vector<UciOption>& uciOptions() {
  // Built on the first call and not changed afterwards, so the pointers findOption returns stay
  // valid until the program exits.
  static const std::vector<UciOption> options = declareOptions();
  return options;
}

// The Hash row gives "option name Hash type spin default 16 min 1 max 1048576".
std::string declarationOf(const UciOption& option) {
  const std::string head = std::string("option name ") + option.name + " type ";
  switch (option.type) {
    case OptionType::SPIN:
      return head + "spin default " + std::to_string(option.defaultValue) + " min " + std::to_string(option.min) +
             " max " + std::to_string(option.max);
    case OptionType::CHECK: return head + "check default " + (option.defaultValue ? "true" : "false");
    case OptionType::STRING: return head + "string default " + option.defaultText;
    case OptionType::BUTTON: return head + "button";
  }
  // Reached only by a value outside the four enumerators, so that every path returns a string.
  return head;
}

// The name must have single spaces between its words, as optionName joins them. The first matching
// row wins, so a second row of the same name would not be found.
const UciOption* findOption(const std::string& name) {
  for (const UciOption& option : uciOptions())
    if (sameIgnoringCase(name, option.name)) return &option;
  return nullptr;
}
