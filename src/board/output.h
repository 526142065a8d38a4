// The one writer of standard output. Every thread that prints goes through
// writeLine, which writes the whole line under one lock and flushes it, so
// lines of different threads never interleave.
#pragma once

#include <string_view>

void writeLine(std::string_view line);

// Text meant for people goes to standard error in one piece.
void writeReport(std::string_view text);
