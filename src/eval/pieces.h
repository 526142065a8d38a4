// Mobility, piece placement and threats.
#pragma once

#include "eval/evaluate.h"

// Placement terms and the piece loop of both colours: adds to piecesScore,
// psqtScore (knights to queens) and mobilityScore. Needs the attack maps,
// kingZone and pawnAttackSpan.
void evaluatePieces(EvalWorkspace& workspace);

// Penalties for attacked and undefended pawns and pieces: fills threatsScore.
void evaluateThreats(EvalWorkspace& workspace);
