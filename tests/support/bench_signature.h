// The search signature: the node total of `bench` at depth 13 on one thread.
// Any change to the search or the evaluation that moves it must update this
// value, and the commit that does so must end with "Bench: N" (N the new total).
#pragma once

#include <cstdint>

constexpr uint64_t BENCH_SIGNATURE = 2644926;
