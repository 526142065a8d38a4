// Space: safe squares behind the own pawns and in front of the enemy's,
// weighted by file group and scaled by the square of the pieces that can use
// them. The squares come from the pawns alone; their safety and the weight
// read the pieces.
#pragma once

#include "eval/evaluate.h"
#include "eval/pawn_cache.h"

// Fills the space fields of an entry whose pawns are set.
void spaceFromPawns(PawnEntry& entry);

// Adds White's space minus Black's to the two phase scores. Needs the piece
// attack maps and occupancy of the workspace and the entry of its pawns.
void addSpace(const EvalWorkspace& workspace, const PawnEntry& entry, int& mg, int& eg);
