#include "uci/command_loop.h"

#include <algorithm>
#include <iostream>

#include "board/output.h"
#include "search/search_flags.h"
#include "uci/commands.h"

namespace {

const char* const ENGINE_NAME = "Korvane";
const char* const ENGINE_VERSION = "1.7";
const char* const ENGINE_AUTHOR = "Ombrivel";

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool startsWithIgnoringCase(const std::string& line, const char* word) {
  size_t i = 0;
  for (; word[i]; ++i)
    if (i >= line.size() || lower(line[i]) != word[i]) return false;
  return true;
}

bool startsWith(const std::string& line, const char* word) { return line.rfind(word, 0) == 0; }

void uciCommand() {
  writeLine(std::string("id name ") + ENGINE_NAME + " " + ENGINE_VERSION);
  writeLine(std::string("id author ") + ENGINE_AUTHOR);
  writeLine("option name Threads type spin default 1 min 1 max 128");
  writeLine("option name Hash type spin default 16 min 1 max 1048576");
  writeLine("option name Ponder type check default false");
  writeLine("option name MultiPV type spin default 1 min 1 max 256");
  writeLine("option name BufferTime type spin default 300 min 0 max 5000");
  writeLine("option name SyzygyPath type string default <empty>");
  writeLine("option name ScaleMaterial type spin default 100 min 0 max 500");
  writeLine("option name ScaleKingSafety type spin default 100 min 0 max 500");
  writeLine("uciok");
}

}  // namespace

std::string foldCommandCase(const std::string& line) {
  std::string folded = line;
  size_t end = folded.size();
  if (startsWithIgnoringCase(line, "position")) {
    end = std::min<size_t>(12, folded.size());
  } else if (startsWithIgnoringCase(line, "setoption")) {
    int spaces = 0;
    for (size_t i = 0; i < folded.size(); ++i)
      if (folded[i] == ' ' && ++spaces == 4) {
        end = i + 1;
        break;
      }
  }
  for (size_t i = 0; i < end; ++i) folded[i] = lower(folded[i]);
  return folded;
}

std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start < line.size()) {
    size_t space = line.find(' ', start);
    if (space == std::string::npos) space = line.size();
    words.push_back(line.substr(start, space - start));
    start = space + 1;
  }
  return words;
}

void stopSearch(UciState& state) {
  pondering = false;
  searchStopped = true;
  abortSearch = true;
  if (state.searchThread.joinable()) state.searchThread.join();
}

bool handleCommand(UciState& state, std::string raw) {
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  state.line = foldCommandCase(raw);
  state.words = splitWords(state.line);
  const std::string& line = state.line;
  const size_t wordCount = state.words.size();

  if (!searchStopped && line != "stop" && line != "quit" && line != "ponderhit") {
    // A client must get its readyok at once, also while the engine thinks.
    if (line == "isready") writeLine("readyok");
    return true;
  }

  // A search that has printed its bestmove may still be joining its helper
  // threads, which read the position: let it end before anything changes.
  if (searchStopped && state.searchThread.joinable()) state.searchThread.join();

  if (line == "uci") uciCommand();
  else if (line == "isready") writeLine("readyok");
  else if (line == "ucinewgame") ucinewgameCommand(state);
  else if (startsWith(line, "position")) positionCommand(state);
  else if (startsWith(line, "go") && searchStopped) goCommand(state);
  else if (line == "ponderhit") pondering = false;
  else if (line == "stop") stopSearch(state);
  else if (line == "quit") return false;
  else if (startsWith(line, "setoption") && wordCount >= 5) setoptionCommand(state);
  else if (line == "board") boardCommand(state);
  else if (startsWith(line, "perft") && wordCount == 2) perftCommand(state);
  else if (startsWith(line, "bench")) benchCommand(state);
  else if (line == "eval") evalCommand(state);
  return true;
}

int runCommandLoop(UciState& state) {
  std::string raw;
  while (std::getline(std::cin, raw))
    if (!handleCommand(state, raw)) break;
  stopSearch(state);
  return 0;
}

std::string bannerLine() { return std::string(ENGINE_NAME) + " " + ENGINE_VERSION + " by " + ENGINE_AUTHOR; }
