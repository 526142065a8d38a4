// The search signatures: the node totals of `bench` at depth 13 on one thread,
// with the default network (the programs' default) and with the classical
// evaluation (Use NNUE false). Any change to the search, the evaluation or the
// built-in network that moves one must update it here, and the commit that
// does so must end with "Bench: N" (N the new default total).
#pragma once

#include <cstdint>

constexpr uint64_t BENCH_SIGNATURE = 2822389;
constexpr uint64_t CLASSICAL_BENCH_SIGNATURE = 2644926;
