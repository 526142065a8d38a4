// Reading the engine's output lines.
#pragma once

#include <string>

// A complete result line: an info line with a depth and a line of moves, not a bound.
inline bool isResultLine(const std::string& line) {
  return line.rfind("info depth ", 0) == 0 && line.find(" pv ") != std::string::npos &&
         line.find("bound") == std::string::npos;
}

// The move of a bestmove line; empty for any other line.
inline std::string bestmoveOf(const std::string& line) {
  if (line.rfind("bestmove ", 0) != 0) return "";
  const size_t end = line.find(' ', 9);
  return line.substr(9, end == std::string::npos ? std::string::npos : end - 9);
}
