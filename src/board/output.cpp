/*
 * Writes whole lines to stdout, one thread at a time under a mutex, and reports to stderr without
 * taking it.
 */
#include "board/output.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex outputLock;
}

void writeLine(std::string_view line) {
  std::lock_guard<std::mutex> guard(outputLock);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void writeReport(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}
