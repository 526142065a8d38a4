#include "uci/command_loop.h"

#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>

#include "board/output.h"
#include "search/stop_signals.h"
#include "uci/commands.h"
#include "uci/identity.h"
#include "uci/options.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string folded(std::string word) {
  for (char& c : word) c = lower(c);
  return word;
}

// The client takes uciok as the end of the list, so it must follow the last option.
void uciCommand() {
  writeLine("id name " + versionLine());
  writeLine(std::string("id author ") + ENGINE_AUTHOR);
  for (const UciOption& option : uciOptions()) writeLine(declarationOf(option));
  writeLine("uciok");
}

// Lines of standard input as a reader thread hands them over, so that the
// loop can also wake when a search ends with lines waiting for it.
struct InputLines {
  std::mutex lock;
  std::condition_variable arrived;
  std::deque<std::string> lines;
  bool ended = false;
};

void readInput(InputLines* input) {
  for (std::string raw; std::getline(std::cin, raw);) {
    {
      std::lock_guard<std::mutex> guard(input->lock);
      input->lines.push_back(std::move(raw));
    }
    input->arrived.notify_one();
  }
  {
    std::lock_guard<std::mutex> guard(input->lock);
    input->ended = true;
  }
  input->arrived.notify_one();
}

// The next line of input: false at its end. While lines are kept for the
// running search the wait looks every millisecond whether it has ended.
bool nextInputLine(InputLines& input, const UciState& state, std::string& raw) {
  std::unique_lock<std::mutex> lock(input.lock);
  while (input.lines.empty() && !input.ended) {
    if (!state.pending.empty()) {
      input.arrived.wait_for(lock, std::chrono::milliseconds(1));
      if (!commandLoopBusy(state)) return raw.clear(), true;  // an empty line: the kept ones run first
    } else {
      input.arrived.wait(lock);
    }
  }
  if (input.lines.empty()) return false;
  raw = std::move(input.lines.front());
  input.lines.pop_front();
  return true;
}

}  // namespace

bool commandLoopBusy(const UciState& state) { return !searchStopped || state.benchRunning; }

std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    // Trailing blanks leave i equal to start, and this test keeps them from adding an empty word.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

void readCommandLine(UciState& state, const std::string& raw) {
  state.line = raw;
  // Lines ending in CR LF keep the CR after getline. It does not count as blank, so it would stick
  // to the last word and stop would not be recognised.
  if (!state.line.empty() && state.line.back() == '\r') state.line.pop_back();
  state.words.clear();
  state.wordStarts.clear();
  const std::string& line = state.line;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    if (i == start) break;
    state.words.push_back(line.substr(start, i - start));
    // Words and wordStarts grow together, and the offsets point into state.line, so that text must
    // not change once they are stored.
    state.wordStarts.push_back(start);
  }
  if (state.words.empty()) return;

  std::vector<std::string>& words = state.words;
  words[0] = folded(words[0]);
  // This is the first word left unfolded. For "setoption name X value Dir" the word value has
  // index 3, so foldEnd is 4 and Dir keeps its case; without a value word the whole line is
  // folded.
  size_t foldEnd = words.size();
  if (words[0] == "position") {
    foldEnd = 2;
  } else if (words[0] == "setoption") {
    for (size_t w = 1; w < words.size(); ++w)
      if (folded(words[w]) == "value") {
        foldEnd = w + 1;
        break;
      }
  }
  for (size_t w = 1; w < words.size() && w < foldEnd; ++w) words[w] = folded(words[w]);
}

// The text comes from the line and not from the folded words, so its case and inner spacing
// survive.
std::string textFrom(const UciState& state, size_t index) {
  if (index >= state.words.size()) return "";
  std::string text = state.line.substr(state.wordStarts[index]);
  while (!text.empty() && isBlank(text.back())) text.pop_back();
  return text;
}

// The flags are set before the waiters are woken, so a search waiting on them sees the stop.
// Joining before the wake-up could block forever. With no thread to join, the call only sets the
// flags.
void stopSearch(UciState& state) {
  pondering = false;
  stopReceived = true;
  searchStopped = true;
  abortSearch = true;
  notifySearchWaiters();
  if (state.searchThread.joinable()) state.searchThread.join();
}

bool handleCommand(UciState& state, std::string raw) {
  readCommandLine(state, raw);
  if (state.words.empty()) return true;
  const std::string& command = state.words[0];

  if (commandLoopBusy(state)) {
    // While a search, a perft or a bench runs only these are acted on; every
    // other line is kept, in order, for when it has ended, so that nothing
    // changes under the search. A client must get its readyok at once.
    if (command == "isready") {
      writeLine("readyok");
    } else if (command == "ponderhit") {
      pondering = false;
      notifySearchWaiters();
    } else if (command == "stop") {
      stopSearch(state);
    } else if (command == "quit") {
      return false;
    } else {
      state.pending.push_back(state.line);
    }
    return true;
  }

  // A search that has printed its bestmove may still be joining its helper
  // threads, which read the position: let it end before anything changes.
  if (state.searchThread.joinable()) state.searchThread.join();

  const size_t wordCount = state.words.size();
  if (command == "uci")
    uciCommand();
  else if (command == "isready")
    writeLine("readyok");
  else if (command == "ucinewgame")
    ucinewgameCommand(state);
  else if (command == "position")
    positionCommand(state);
  else if (command == "go")
    goCommand(state);
  else if (command == "stop")
    stopSearch(state);
  else if (command == "quit")
    return false;
  else if (command == "setoption")
    setoptionCommand(state);
  else if (command == "board")
    boardCommand(state);
  else if (command == "perft" && wordCount == 2)
    perftCommand(state, state.words[1]);
  else if (command == "bench")
    benchCommand(state);
  else if (command == "eval")
    evalCommand(state);
  return true;
}

bool runPendingCommands(UciState& state) {
  while (!commandLoopBusy(state) && !state.pending.empty()) {
    const std::string raw = std::move(state.pending.front());
    state.pending.pop_front();
    if (!handleCommand(state, raw)) return false;
  }
  return true;
}

int runCommandLoop(UciState& state) {
  // Never freed: the reader may still wait for a line as the program ends.
  static InputLines* const input = new InputLines;
  try {
    std::thread(readInput, input).detach();
  } catch (const std::system_error&) {
    readInput(input);  // no thread to spare: the whole input first, then its lines as after its end
  }
  bool quit = false;
  for (std::string raw; !quit;) {
    quit = !runPendingCommands(state);
    if (quit || !nextInputLine(*input, state, raw)) break;
    quit = !handleCommand(state, raw);
  }
  // At the end of the input a search ends at once, and a perft or a bench
  // asked for before it is counted to the end; the lines kept for them run
  // after them under the same rule. quit stops everything like a search.
  while (!quit) {
    if (state.countsToEnd && state.searchThread.joinable()) state.searchThread.join();
    stopSearch(state);
    if (state.pending.empty()) break;
    quit = !runPendingCommands(state);
  }
  stopSearch(state);
  return 0;
}
