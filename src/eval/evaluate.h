// Placeholder evaluation until the full evaluation lands: material only.
#pragma once

#include <cstdint>

#include "board/board.h"

struct EvalWorkspace {
  int unused;
};

extern int32_t scaleMaterial;
extern int32_t scaleKingSafety;

void initEvalTables();
int evaluate(EvalWorkspace& workspace, const Board& board);
int traceEvaluation(EvalWorkspace& workspace, const Board& board);
