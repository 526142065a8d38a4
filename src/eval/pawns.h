// Pawn structure and passed pawns: fills pawnsScore of both colours.
#pragma once

#include "eval/evaluate.h"

// Needs the attack maps, king squares and pawnAttackSpan of the workspace.
void evaluatePawns(EvalWorkspace& workspace);
