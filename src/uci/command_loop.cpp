/*
 * Reads UCI commands from standard input and runs each one against a shared UciState. A line is
 * first split into words with their offsets, so handlers can use folded words or recover the raw
 * text. While a search runs, a short list of commands gets through; otherwise the previous search
 * thread is joined before a handler may touch the state. Leaving the loop always passes through
 * stopSearch.
 */
#include "uci/command_loop.h"

#include <iostream>

#include "board/output.h"
#include "search/search_flags.h"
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

}  // namespace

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

  if (!searchStopped) {
    // While a search runs only these are acted on; everything else is dropped.
    // A client must get its readyok at once, also while the engine thinks.
    if (command == "isready") {
      writeLine("readyok");
    } else if (command == "ponderhit") {
      // Pondering is cleared before the wake-up, so that the woken search finds the new state.
      pondering = false;
      notifySearchWaiters();
    } else if (command == "stop") {
      stopSearch(state);
    } else if (command == "quit") {
      // The search is still running at this point; runCommandLoop stops it after the loop ends.
      return false;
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
  // Unknown commands, and perft without exactly one argument, are ignored and the loop goes on.
  return true;
}

int runCommandLoop(UciState& state) {
  std::string raw;
  bool quit = false;
  while (!quit && std::getline(std::cin, raw)) quit = !handleCommand(state, raw);
  // A perft asked for before the input ended is counted to the end; quit
  // stops it like a search.
  if (!quit && state.perftRunning && state.searchThread.joinable()) state.searchThread.join();
  // Needed on both exits: at the end of input a search may still be running, and destroying a
  // std::thread that is still joinable terminates the program.
  stopSearch(state);
  return 0;
}
