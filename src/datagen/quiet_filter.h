// Which searched positions become training records: the quiet ones, whose
// score the evaluation can learn from a static look at the board.
#pragma once

#include "board/board.h"

// Whether board, searched to score (internal units, side to move) with
// bestMove, is kept: the side to move is not in check, the best move is
// neither a capture nor a promotion, and the score is no mate or tablebase
// win or loss.
bool isQuietPosition(const Board& board, Move bestMove, int score);
