// Moves read back from the transposition table for what the search prints:
// a ponder move when the principal variation holds only the best move, and
// the rest of a mate whose principal variation stops short of it; and where a
// printed line ends. Printing only; the search never sees these.
#pragma once

#include "board/board.h"
#include "search/search.h"

// The table's move for the position after bestMove, when it is legal there;
// otherwise a likely reply (a good capture or any legal move); MOVE_NONE when
// bestMove ends the game.
Move ponderMoveFromTable(const Board& root, Move bestMove);

// Whether every move of line is legal in turn from root (the checks of debug builds).
bool lineIsLegal(const Board& root, const PrincipalVariation& line);

// The plies a mate score announces: 2n - 1 for mate in n, 2n for being mated in n.
int matePlies(int score);

// pv extended from the table until it holds the plies of the mate that score
// announces, while the table's moves are legal and repeat no position of the line.
PrincipalVariation lineToMate(const Board& root, const PrincipalVariation& pv, int score);

// pv up to the move that repeats a position for the third time, counting the
// game's positions before root (gameKeys, oldest first) and root itself, or
// the move that brings the fifty-move count to a hundred half-moves: the game
// would end there as a draw (or by that move's mate), so a client reads no
// move after it. As the rules count positions, the file of a pawn that has
// just advanced two squares tells two placements apart only when a pawn
// could take it.
PrincipalVariation lineToDraw(const Board& root, const PrincipalVariation& pv, const uint64_t* gameKeys, int gameCount);
