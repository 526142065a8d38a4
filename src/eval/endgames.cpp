/*
 * Sorts an ending by its unit counts, turns that class into a score that replaces the general
 * evaluation, and separately picks the factor for results that are hard to win. The class depends
 * on counts alone, so a material entry can carry it, while the score also reads king, pawn and
 * bishop squares and has to be worked out for each position. Everything comes from an
 * EvalWorkspace already filled from the board, and nothing here writes to it.
 */
#include "eval/endgames.h"

#include "board/attacks.h"
#include "board/bitops.h"

namespace {

inline int chebyshev(int a, int b) {
  const int dr = (a >> 3) - (b >> 3), df = (a & 7) - (b & 7);
  const int r = dr < 0 ? -dr : dr, f = df < 0 ? -df : df;
  return r > f ? r : f;
}

inline int minimum(int a, int b) { return a < b ? a : b; }

// Nearest of the two corners of the bishop's square colour.
inline int cornerDistance(Bitboard bishop, int king) {
  // With a1 as 0 and h8 as 63, the light corners are h1 (7) and a8 (56), the dark ones a1 and h8.
  // The two distances add up to 14, so the nearer is at most 7.
  const bool light = (bishop & LIGHT_SQUARES) != 0;
  const int c1 = light ? 7 : 0, c2 = light ? 56 : 63;
  return minimum(manhattanDistance[king][c1], manhattanDistance[king][c2]);
}

// King, pawn and one more unit against a bare king; White is the strong
// side. Colour C owns the units.
template <int C>
int pawnAndUnit(const EvalWorkspace& ws) {
  constexpr int E = C ^ 1;
  const Bitboard pawns = ws.pieces[C][PAWN];
  // The unit may be a second pawn; this then picks the rearmost one, and the bishop test below
  // fails because there is no bishop.
  const int p = C == WHITE ? lowestSquare(pawns) : highestSquare(pawns);
  const int r = relativeRank(C, p);
  const int ownKing = ws.kingSquare[C], loneKing = ws.kingSquare[E];
  const Bitboard bishop = ws.pieces[C][BISHOP];
  // A rook's pawn whose promotion square the bishop can never cover.
  const Bitboard wrongForA = C == WHITE ? DARK_SQUARES : LIGHT_SQUARES;
  const Bitboard wrongForH = C == WHITE ? LIGHT_SQUARES : DARK_SQUARES;
  if (bishop && ((fileOf(p) == 0 && (bishop & wrongForA)) || (fileOf(p) == 7 && (bishop & wrongForH)))) {
    const int promotion = C == WHITE ? 56 + fileOf(p) : fileOf(p);
    const int ownDistance = chebyshev(ownKing, promotion);
    // The lone king gains one step when it is its turn.
    const int loneDistance = chebyshev(loneKing, promotion) - (ws.sideToMove == E);
    // A draw if the lone king arrives no later than the pawn and strictly before the pawn's own
    // king. The cap of 5 allows for the double step. With r = 4 the limit is 3 + 1, so a lone king
    // 4 steps away and to move counts as 3 and draws if the other king is at least 4 away.
    if (loneDistance < minimum(minimum(7 - r, 5) + 1, ownDistance)) return 0;
  }
  const int score = PAWN_ENDING_SCORE + PAWN_ENDING_RANK * r * r;
  return C == WHITE ? score + edgeDistance(ownKing) - 2 * edgeDistance(loneKing)
                    : -score + 2 * edgeDistance(loneKing) - edgeDistance(ownKing);
}

// Two pieces against a bare king; colour C owns them.
template <int C>
int twoPieces(const EvalWorkspace& ws) {
  const int sign = C == WHITE ? 1 : -1;
  const int ownKing = ws.kingSquare[C], loneKing = ws.kingSquare[C ^ 1];
  const int base = sign * MATING_SCORE + (C == WHITE ? edgeDistance(ownKing) - 2 * edgeDistance(loneKing)
                                                     : 2 * edgeDistance(loneKing) - edgeDistance(ownKing));
  if (ws.pieceCount[C][BISHOP] == 2) return base;
  // Costs at most 20 * 7 = 140 of the 9600, so the ending still scores as a win.
  if (ws.pieceCount[C][BISHOP] == 1 && ws.pieceCount[C][KNIGHT] == 1)
    return base - sign * BISHOP_CORNER_DISTANCE * cornerDistance(ws.pieces[C][BISHOP], loneKing);
  return NO_SPECIAL_SCORE;
}

inline bool isMinor(const int32_t* count) { return count[KNIGHT] + count[BISHOP] == 1; }

// The factor for a side whose lead is small and which has at most one pawn:
// with the pawn, unless the bishops already halve it; without, by what each side has.
int smallLeadFactor(const EvalWorkspace& ws, int strong, int f) {
  if (ws.pieceCount[strong][PAWN] == 1)
    return f == OPPOSITE_BISHOPS_ALONE ? OPPOSITE_BISHOPS_ALONE : SMALL_LEAD_WITH_PAWN;
  if (ws.materialMg[strong] <= MINOR_AND_PAWN) return SMALL_LEAD_MINOR;
  // A rook against a bishop gives 4, as 448 is not above ONE_MINOR; rook and knight against a rook
  // gives 8.
  return ws.materialMg[strong ^ 1] > ONE_MINOR ? SMALL_LEAD_AGAINST_MORE : SMALL_LEAD_AGAINST_MINOR;
}

}  // namespace

int specialEndgameKind(const EvalWorkspace& ws) {
  const int32_t* white = ws.pieceCount[WHITE];
  const int32_t* black = ws.pieceCount[BLACK];
  const int units[2] = {white[PAWN] + white[KNIGHT] + white[BISHOP] + white[ROOK] + white[QUEEN],
                        black[PAWN] + black[KNIGHT] + black[BISHOP] + black[ROOK] + black[QUEEN]};

  // Tested before the unit total, so extra pieces and pawns beside the rook or queen still land
  // here.
  if (units[BLACK] == 0 && (white[ROOK] | white[QUEEN])) return SPECIAL_MATING_WHITE;
  if (units[WHITE] == 0 && (black[ROOK] | black[QUEEN])) return SPECIAL_MATING_BLACK;

  const int u = units[WHITE] + units[BLACK];
  if (u == 1) {
    if (white[PAWN]) return SPECIAL_KING_PAWN_WHITE;
    if (black[PAWN]) return SPECIAL_KING_PAWN_BLACK;
    // A lone minor piece is left to the general evaluation.
    return SPECIAL_NONE;
  }
  if (u != 2) return SPECIAL_NONE;

  if (units[WHITE] == 1) {
    // One unit on each side.
    if (isMinor(white) && isMinor(black)) return SPECIAL_DRAW;
    if (white[ROOK] == 1 && black[ROOK] == 1) return SPECIAL_DRAW;
    return SPECIAL_NONE;
  }
  // Rooks and queens against a bare king have returned above, so the other unit is a pawn or a
  // minor piece.
  if (units[WHITE] == 2 && white[PAWN]) return SPECIAL_PAWN_AND_UNIT_WHITE;
  if (units[BLACK] == 2 && black[PAWN]) return SPECIAL_PAWN_AND_UNIT_BLACK;
  if (white[KNIGHT] == 2 || black[KNIGHT] == 2) return SPECIAL_DRAW;
  return units[WHITE] == 2 ? SPECIAL_TWO_PIECES_WHITE : SPECIAL_TWO_PIECES_BLACK;
}

// evaluateSteps calls this before it builds the attack maps and pawn sets, so a recogniser that
// read those would see what an earlier position left in the workspace.
int scoreSpecialEndgame(int kind, const EvalWorkspace& ws) {
  const int wk = ws.kingSquare[WHITE], bk = ws.kingSquare[BLACK];
  switch (kind) {
    case SPECIAL_MATING_WHITE: return MATING_SCORE + edgeDistance(wk) - 2 * edgeDistance(bk);
    case SPECIAL_MATING_BLACK: return -MATING_SCORE + 2 * edgeDistance(wk) - edgeDistance(bk);
    case SPECIAL_KING_PAWN_WHITE: {
      const int r = rankOf(lowestSquare(ws.pieces[WHITE][PAWN]));
      // The bonus is 0 for r = 1 and r = 2 and reaches 5 * 5 * 4 = 100 at r = 6, for a score of
      // 292.
      return KING_PAWN_SCORE + KING_PAWN_RANK * (r - 1) * (r - 2);
    }
    case SPECIAL_KING_PAWN_BLACK: {
      const int r = 7 - rankOf(lowestSquare(ws.pieces[BLACK][PAWN]));
      return -(KING_PAWN_SCORE + KING_PAWN_RANK * (r - 1) * (r - 2));
    }
    // A real score that ends the evaluation, unlike NO_SPECIAL_SCORE, which lets it go on.
    case SPECIAL_DRAW: return 0;
    case SPECIAL_PAWN_AND_UNIT_WHITE: return pawnAndUnit<WHITE>(ws);
    case SPECIAL_PAWN_AND_UNIT_BLACK: return pawnAndUnit<BLACK>(ws);
    case SPECIAL_TWO_PIECES_WHITE: return twoPieces<WHITE>(ws);
    case SPECIAL_TWO_PIECES_BLACK: return twoPieces<BLACK>(ws);
    default: return NO_SPECIAL_SCORE;
  }
}

int probeSpecialEndgame(const EvalWorkspace& ws) { return scoreSpecialEndgame(specialEndgameKind(ws), ws); }

int scaleFactor(const EvalWorkspace& ws, int result) {
  const int32_t* white = ws.pieceCount[WHITE];
  const int32_t* black = ws.pieceCount[BLACK];
  int f = NEUTRAL_SCALE;
  if (ws.endgameWeight > OPPOSITE_BISHOPS_PHASE && white[BISHOP] == 1 && black[BISHOP] == 1) {
    const Bitboard bishops = ws.pieces[WHITE][BISHOP] | ws.pieces[BLACK][BISHOP];
    // With one bishop each, the union touches both colours only if the bishops stand on opposite
    // ones.
    if ((bishops & LIGHT_SQUARES) && (bishops & DARK_SQUARES)) {
      const bool otherPieces = white[KNIGHT] + white[ROOK] + white[QUEEN] + black[KNIGHT] + black[ROOK] + black[QUEEN];
      f = otherPieces ? OPPOSITE_BISHOPS_WITH_PIECES : OPPOSITE_BISHOPS_ALONE;
    }
  }
  const int difference = ws.materialMg[WHITE] - ws.materialMg[BLACK];
  // The stronger side is only slightly ahead and has at most one pawn.
  if (difference >= 1 && difference <= SMALL_LEAD && white[PAWN] <= 1 && result > 0)
    f = smallLeadFactor(ws, WHITE, f);
  else if (-difference >= 1 && -difference <= SMALL_LEAD && black[PAWN] <= 1 && result < 0)
    f = smallLeadFactor(ws, BLACK, f);
  return f;
}
