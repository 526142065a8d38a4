// The static evaluation of a Board from White's point of view.
//
// evaluate is a pure function of the position and of the two percentage
// settings below; every intermediate value lives in the caller's workspace,
// whose previous contents do not matter.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "eval/eval_params.h"

// Percent weights of material (with tempo, bishop pair and imbalance) and of
// king safety; 100 by default, read on every call.
extern int32_t scaleMaterial;
extern int32_t scaleKingSafety;

struct AttackEntry {
  int32_t type;  // KNIGHT..QUEEN
  int32_t square;
  Bitboard attacks;
};

// One colour's knights, bishops, rooks and queens, grouped in that order and
// ascending by square within a group.
struct PieceAttackList {
  AttackEntry entries[32];
  int32_t count;
  int32_t knightsEnd, bishopsEnd, rooksEnd;
};

struct EvalWorkspace {
  Bitboard pieces[2][6];
  Bitboard occupancy[2];
  Bitboard all;  // both colours
  int32_t pieceCount[2][6];
  int32_t sideToMove;
  int32_t kingSquare[2];
  int32_t castlingRights;

  PieceAttackList attackList[2];
  Bitboard attacksByType[2][5];  // pawn..queen
  Bitboard pieceAttacks[2];      // knights, bishops, rooks and queens
  Bitboard doubleAttacks[2];
  Bitboard rammedPawns[2];
  Bitboard pawnlessFiles;
  Bitboard pawnAttackSpan[2];
  Bitboard kingZone[2];
  Bitboard mobilityArea[2];

  int32_t materialMg[2];  // with the bishop pair, before scaleMaterial
  PackedScore psqtScore[2], mobilityScore[2], piecesScore[2], threatsScore[2], pawnsScore[2];
  int32_t endgameWeight;  // 0..1000, the end-game share of the blend
};

// White's point of view; the caller negates it for Black to move.
int evaluate(EvalWorkspace& workspace, const Board& board);

struct PawnCache;
struct MaterialCache;
// evaluate's result, taking the pawn and material entries from a thread's caches.
int evaluateWithCaches(EvalWorkspace& workspace, const Board& board, PawnCache& pawnCache,
                       MaterialCache& materialCache);

// The same computation and result as evaluate; also prints the breakdown
// table to standard error, or nothing when a special endgame settles the
// position.
int traceEvaluation(EvalWorkspace& workspace, const Board& board);

void buildAttackList(PieceAttackList& list, const Board& board, int colour);

// The blend runs over an end-game weight of 0..FULL_ENDGAME; at FULL_ENDGAME
// the special endgames are consulted and king safety counts for nothing.
constexpr int FULL_ENDGAME = 1000;

// The end-game share for a phase material sum.
inline int endgameWeightFromPhase(int phaseMaterial) {
  const int e = FULL_ENDGAME - (phaseMaterial - 2080) * FULL_ENDGAME / 6360;
  return e >= FULL_ENDGAME ? FULL_ENDGAME : e <= 0 ? 0 : e;
}

void initEvalTables();
