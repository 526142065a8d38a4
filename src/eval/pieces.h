// Mobility and piece placement.
#pragma once

#include "eval/evaluate.h"

// Placement terms and the piece loop of both colours: fills piecesScore
// and mobilityScore. Needs the attack maps,
// kingZone and pawnAttackSpan.
void evaluatePieces(EvalWorkspace& workspace);
