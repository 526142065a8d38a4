/*
 * Registers no table: nothing here raises maxTablebasePieces above 0, both probes signal failure
 * through success, and ranking leaves its arguments untouched.
 */
#include "tablebase/tablebase.h"

#include "board/output.h"

int maxTablebasePieces = 0;

void loadTablebases(const std::string& path) {
  if (path.empty() || path == "<empty>") return;
  writeLine("Found 0 tablebases.");
}

int probeWdl(const Board&, int& success) {
  success = 0;
  return 0;
}

int probeDtz(const Board&, int& success) {
  success = 0;
  return 0;
}

void rankRootMoves(const Board&, MoveList&, const uint64_t*, int, int&, int32_t&, bool&, uint64_t&) {}
