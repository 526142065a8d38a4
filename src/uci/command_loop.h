// The command loop: read a line, split it into words, fold its command words
// to lower case and dispatch it.
#pragma once

#include <string>
#include <vector>

#include "uci/uci_state.h"

// Splits at every run of spaces and tabs; leading and trailing whitespace
// gives no empty word.
std::vector<std::string> splitWords(const std::string& line);

// Fills state.line, state.words and state.wordStarts from a raw line. The
// command word is always folded to lower case. The rest of a position line
// keeps its case past the word fen (a FEN's piece letters), and a setoption
// line past the word value (a path's case); every other line is folded whole.
void readCommandLine(UciState& state, const std::string& raw);

// The raw text of the line from word index on, without trailing whitespace;
// empty when the line has no such word.
std::string textFrom(const UciState& state, size_t index);

// Acts on one line of input as the command loop does; false when the line is
// quit. A search it starts runs on until stopSearch or its own end.
bool handleCommand(UciState& state, std::string raw);

// Whether a search, a perft or a bench runs: then only isready, stop,
// ponderhit and quit are acted on, and other lines wait in state.pending.
bool commandLoopBusy(const UciState& state);

// Carries out the kept lines in order while nothing runs; false on quit.
bool runPendingCommands(UciState& state);

// Runs until quit or the end of standard input; returns the exit status.
int runCommandLoop(UciState& state);

// The steps of stop: leave pondering, stop the search and wait for its thread.
void stopSearch(UciState& state);
