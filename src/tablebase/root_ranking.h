// Values of the root tablebase step, split out so that their arithmetic can
// be checked on its own.
#pragma once

#include <cstdint>

// The score the search reports for a root with this DTZ and fifty-move
// counter: a sure win or loss is 16000; one the fifty-move rule may still
// spoil shrinks toward 0.
int32_t tbRootValueOfDtz(int dtz, int fiftyMoveCounter);
