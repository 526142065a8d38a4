// How much of the clock one move may take.
#pragma once

#include <cstdint>
#include <optional>

struct Allotment {
  int32_t allotment;     // the time the search aims to use, ms
  int32_t maxAllotment;  // the time it must never exceed, ms
};

// The clock allocation of a go: the side to move's time and increment (0 counts
// as none), the client's moves to go if it named them, the full-move number and
// the BufferTime reserve.
Allotment allocateTime(int64_t ownTime, int64_t increment, std::optional<int64_t> movesToGo, int moveNumber,
                       int bufferTime);
