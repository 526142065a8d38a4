// The command loop fed arbitrary lines. The commands whose cost grows with
// their argument without bound are rewritten to cheap forms before they reach
// the loop; the loop's own reading of every line is left as it is.
#include <cctype>
#include <climits>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_targets.h"
#include "uci/command_loop.h"

namespace {

constexpr int64_t PERFT_DEPTH_CAP = 3;
constexpr int64_t HASH_CAP_MB = 4;
constexpr int64_t THREADS_CAP = 2;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Words at any run of white space, lower-cased: a line the loop might read
// with other separators is judged by the same words.
std::vector<std::string> looseWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (isBlank(c)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += char(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// An optional sign and decimal digits; the value saturates.
bool readInteger(const std::string& word, int64_t& value) {
  size_t i = word[0] == '+' || word[0] == '-' ? 1 : 0;
  if (i == word.size()) return false;
  value = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    if (value < INT64_MAX / 10) value = value * 10 + (word[i] - '0');
  }
  if (word[0] == '-') value = -value;
  return true;
}

bool contains(const std::vector<std::string>& words, const char* text) {
  for (const std::string& w : words)
    if (w.find(text) != std::string::npos) return true;
  return false;
}

// The line to hand to the loop, or an empty string to drop it. A rewritten
// line uses single spaces, so that every reading of it sees the same words.
std::string boundedLine(const std::string& line) {
  const std::vector<std::string> words = looseWords(line);
  if (words.empty()) return line;
  const std::string& command = words[0];
  int64_t value = 0;
  if (command.rfind("perft", 0) == 0) {
    if (words.size() < 2) return "";
    if (readInteger(words[1], value) && value > PERFT_DEPTH_CAP) return "perft " + std::to_string(PERFT_DEPTH_CAP);
    return "perft " + words[1];
  }
  if (command.rfind("bench", 0) == 0) {
    // No depth and depth 0 both mean the full default depth.
    if (words.size() < 2 || (readInteger(words[1], value) && (value == 0 || value > 1))) return "bench 1";
    return "bench " + words[1];
  }
  if (command.rfind("setoption", 0) == 0) {
    // Loading tables scans directories; the tablebase target covers the files.
    if (contains(words, "syzygy")) return "";
    const bool hash = contains(words, "hash"), threads = contains(words, "thread");
    if (!hash && !threads) return line;
    std::string valueText = "1";
    for (size_t i = 1; i + 1 < words.size(); ++i)
      if (words[i] == "value") {
        valueText = words[i + 1];
        break;
      }
    const int64_t cap = hash ? HASH_CAP_MB : THREADS_CAP;
    if (readInteger(valueText, value) && value > cap) valueText = std::to_string(cap);
    return std::string("setoption name ") + (hash ? "Hash" : "Threads") + " value " + valueText;
  }
  return line;
}

// The options every input starts with. Hash and Threads are reset only when
// an input set them, since their reset is costly (the table is reallocated,
// threads are replaced).
const char* const OPTION_RESETS[] = {
    "setoption name Hash value 1",
    "setoption name Threads value 1",
    "setoption name MultiPV value 1",
    "setoption name BufferTime value 300",
    "setoption name ScaleMaterial value 100",
    "setoption name ScaleKingSafety value 100",
    "setoption name Use NNUE value false",
    "setoption name EvalFile value <embedded>",
};
constexpr int HASH_RESET = 0, THREADS_RESET = 1;

// Leaves the options and the position as every input finds them.
void resetEngine(UciState& state, bool hashTouched, bool threadsTouched) {
  stopSearch(state);
  for (int i = 0; i < int(std::size(OPTION_RESETS)); ++i)
    if ((i != HASH_RESET || hashTouched) && (i != THREADS_RESET || threadsTouched))
      handleCommand(state, OPTION_RESETS[i]);
  handleCommand(state, "ucinewgame");
  handleCommand(state, "position startpos");
}

}  // namespace

void runCommandLoopInput(UciState& state, const uint8_t* data, size_t size) {
  static bool firstInput = true;
  if (firstInput) resetEngine(state, true, true);
  firstInput = false;

  bool hashTouched = false, threadsTouched = false, benchRun = false;
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    const std::string line = boundedLine(input.substr(start, end - start));
    start = end + 1;
    // bench searches its own positions from cleared tables: a second one in
    // the same input only repeats the first, at the cost of fifteen searches.
    const bool bench = line.rfind("bench", 0) == 0;
    if (line.empty() || (bench && benchRun)) continue;
    benchRun |= bench;
    hashTouched |= line.rfind("setoption name Hash", 0) == 0;
    threadsTouched |= line.rfind("setoption name Threads", 0) == 0;
    const bool goOn = handleCommand(state, line);
    // Whatever the line started ends now, so that every input stays short.
    stopSearch(state);
    if (!goOn) break;
  }
  resetEngine(state, hashTouched, threadsTouched);
}
