// The command loop: read a line, fold its command words to lower case, split
// it into words and dispatch it.
#pragma once

#include <string>
#include <vector>

#include "uci/uci_state.h"

// Lower-cases the command words of a line, leaving a FEN's piece letters and
// an option value as they were sent.
std::string foldCommandCase(const std::string& line);

// Splits at every single space: two spaces give an empty word, a trailing
// space gives no trailing empty word.
std::vector<std::string> splitWords(const std::string& line);

// Acts on one line of input as the command loop does; false when the line is
// quit. A search it starts runs on until stopSearch or its own end.
bool handleCommand(UciState& state, std::string raw);

// Runs until quit or the end of standard input; returns the exit status.
int runCommandLoop(UciState& state);

// "Korvane 1.7 by Ombrivel".
std::string bannerLine();

// The steps of stop: leave pondering, stop the search and wait for its thread.
void stopSearch(UciState& state);
