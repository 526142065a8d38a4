#include "uci/time_allocation.h"

#include <algorithm>

namespace {
// Sudden death close to the time control, by moves to go.
constexpr double allotmentFactors[10] = {1.0, 0.99, 0.38, 0.28, 0.23, 0.2, 0.18, 0.16, 0.14, 0.12};
constexpr double maxAllotmentFactors[10] = {1.0, 0.99, 0.74, 0.66, 0.62, 0.59, 0.56, 0.54, 0.52, 0.51};

int32_t toInt32(double value) { return int32_t(std::clamp(value, -2147483648.0, 2147483647.0)); }
}  // namespace

Allotment allocateTime(int64_t ownTime, int64_t increment, std::optional<int64_t> clientMovesToGo, int moveNumber,
                       int bufferTime) {
  int64_t movesToGo = 40 - std::min(moveNumber, 80) / 10;
  // A movestogo of 0 or less would divide by zero: one move is the least there is.
  if (clientMovesToGo) movesToGo = std::min(movesToGo, std::max<int64_t>(*clientMovesToGo, 1));
  const int64_t timeLeft = std::max<int64_t>(ownTime - bufferTime, 0);
  const int64_t share = timeLeft / movesToGo;
  const int64_t base = std::max<int64_t>(std::min<int64_t>(bufferTime, ownTime) / 100, increment + share);
  Allotment result;
  if (movesToGo <= 9 && increment == 0) {
    result.maxAllotment = toInt32(std::min(double(timeLeft) * maxAllotmentFactors[movesToGo], double(base) * 5.0));
    result.allotment = toInt32(std::max(double(int64_t(double(timeLeft) * allotmentFactors[movesToGo])), double(base)));
  } else {
    result.maxAllotment = toInt32(std::min(double(timeLeft) * 0.95, double(base) * 5.0));
    result.allotment = toInt32(std::min<double>(double(base), double(result.maxAllotment / 3)));
  }
  return result;
}
