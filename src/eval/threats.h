// Penalties for attacked and undefended pawns and pieces.
#pragma once

#include "eval/evaluate.h"

// Fills threatsScore of both colours. Needs the attack maps.
void evaluateThreats(EvalWorkspace& workspace);
