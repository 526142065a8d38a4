// The fuzz targets: each takes one input of arbitrary bytes. The libFuzzer
// programs call them for every generated input, and the unit tests feed them
// the seed corpus and every input a fuzzer once found failing. A target
// aborts on a broken property; memory faults are left to the sanitizers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "uci/uci_state.h"

// Lines of UCI input for the command loop. Commands that would take long
// (deep perft and bench, a large Hash, many threads) are bounded, SyzygyPath
// is skipped, and every line's search is stopped at once. Every input starts
// from the same options (a 1 MB Hash, one thread) and the initial position,
// and leaves them so.
void runCommandLoopInput(UciState& state, const uint8_t* data, size_t size);

// A FEN line, then move texts separated by white space. An accepted FEN is
// taken through move generation, every legal move, the evaluation and a
// shallow perft; the move texts are read on it and the legal ones played.
void runFenInput(UciState& state, const uint8_t* data, size_t size);

// A selector byte, then the bytes of a table file: the selector names the
// material (from fuzzTableNames) and whether the bytes are its WDL or its DTZ
// file; the real file of the other kind and the real tables of the endings
// that captures and promotions reach are read from syzygyDir. Returns how
// many probes the fuzzed file answered (for a DTZ file, of the positions
// that are not drawn).
int runTablebaseInput(UciState& state, const uint8_t* data, size_t size, const std::string& syzygyDir);

// The materials of the tablebase target, in selector order: selector byte b
// names fuzzTableNames[(b >> 1) % count], the DTZ file when b is odd.
extern const char* const fuzzTableNames[];
extern const int fuzzTableCount;

// Stops the program with a message when a property fails.
void fuzzCheck(bool condition, const char* what);
