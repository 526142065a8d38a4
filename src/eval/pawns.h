// Pawn structure and passed pawns: fills pawnsScore of both colours.
#pragma once

#include "eval/evaluate.h"
#include "eval/pawn_cache.h"

// Fills the attack spans, passed pawns, structure scores and open-file
// counts of an entry whose pawns are set.
void pawnStructure(PawnEntry& entry);

// Needs the attack maps and king squares of the workspace and the entry of its pawns.
void evaluatePawns(EvalWorkspace& workspace, const PawnEntry& entry);
