// Pseudo-legal move generation by category, and the make-and-test legality
// check. The order inside every generator is fixed: perft, the root move list
// and the tablebase prober all walk lists in generated order.
#pragma once

#include "board/board.h"
#include "board/types.h"

// Which piece type makes each move of a list, in runs: all moves of a run are
// made by pieces of its type, from the previous run's end (for the first run,
// from where the first generator given the record began) up to its own end,
// exclusive. Generators given a record append their runs to it, so that a
// caller can score moves without looking up every mover.
struct MoverRuns {
  struct Run {
    int type, end;
  };
  Run runs[8];
  int count = 0;
  void close(int type, int end) { runs[count++] = {type, end}; }
};

void kingCaptures(const Board& board, MoveList& list, int colour);
void pawnCaptures(const Board& board, MoveList& list, int colour, Bitboard targets, bool withPromotions);
// Knights, then bishops, rooks and queens: four runs.
void pieceCaptures(const Board& board, MoveList& list, int colour, Bitboard targets, MoverRuns* runs = nullptr);
void pawnPushes(const Board& board, MoveList& list, int colour);
// Castling, knights, bishops, rooks, queens, pawns and the king: seven runs.
void quietMoves(const Board& board, MoveList& list, int colour, MoverRuns* runs = nullptr);
// Only called when colour is in check.
void evasions(const Board& board, MoveList& list, int colour);

// Every pseudo-legal move: captures of the king, pawns and pieces, then quiet moves.
void allMoves(const Board& board, MoveList& list, int colour);

MoveList legalMoves(const Board& board, int colour);
// Whether move is one of the legal moves of the side to move.
bool isLegalMove(const Board& board, Move move);

// Whether the side to move's generators produce move in this position (all
// moves, or the evasions when in check, give the same answer for any move
// that can be legal). Lets a table move be tried before anything is generated.
bool isPseudoLegal(const Board& board, Move move);

// Makes move on board in place; true when colour's king is then not attacked.
bool tryMove(Board& board, Move move, int colour);
// tryMove for a colour whose king is not attacked before the move. Then only
// a king move, en passant, or a piece leaving a line through the king can
// leave the king attacked; any other move needs no attack test.
bool tryMoveOutOfCheck(Board& board, Move move, int colour);
