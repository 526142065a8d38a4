#include "movegen/perft.h"

#include <cassert>

#include "board/attacks.h"
#include "board/bitops.h"
#include "movegen/legality.h"
#include "movegen/movegen.h"

// The last ply is counted, not made: for the pieces the node's checkers and
// pins tell which destinations are legal, so the moves of a piece are the
// bits of a set. Only en passant, which takes a pawn off another square, and
// castling are still made and tested, as the generator's own moves.

namespace {

struct Tally {
  Bitboard enemies;
  uint64_t nodes = 0, captures = 0;
  // Moves onto each destination, ways of them each (four for promotions).
  void add(Bitboard destinations, int ways) {
    nodes += uint64_t(ways * popCount(destinations));
    // Most moves capture nothing: the second count is seldom needed.
    if (destinations & enemies) captures += uint64_t(ways * popCount(destinations & enemies));
  }
};

// Pawns whose moves may land on targets only. Two pawns can capture onto one
// square, so each capture direction is counted by itself.
template <int COLOUR>
void countPawnMoves(Tally& tally, Bitboard pawns, Bitboard empty, Bitboard targets) {
  constexpr Bitboard LAST_RANK = COLOUR == WHITE ? RANK_8 : RANK_1;
  constexpr Bitboard DOUBLE_PUSH_RANK = COLOUR == WHITE ? 0xFF000000ULL : 0xFF00000000ULL;
  const Bitboard single = (COLOUR == WHITE ? pawns << 8 : pawns >> 8) & empty;
  const Bitboard doubles = (COLOUR == WHITE ? single << 8 : single >> 8) & empty & DOUBLE_PUSH_RANK & targets;
  const Bitboard pushes = single & targets;
  const Bitboard towardA = (COLOUR == WHITE ? (pawns << 7) : (pawns >> 9)) & NOT_FILE_H & tally.enemies & targets;
  const Bitboard towardH = (COLOUR == WHITE ? (pawns << 9) : (pawns >> 7)) & NOT_FILE_A & tally.enemies & targets;
  tally.nodes += uint64_t(popCount(pushes & ~LAST_RANK) + 4 * popCount(pushes & LAST_RANK) + popCount(doubles));
  tally.add(towardA & ~LAST_RANK, 1);
  tally.add(towardA & LAST_RANK, 4);
  tally.add(towardH & ~LAST_RANK, 1);
  tally.add(towardH & LAST_RANK, 4);
}

template <int COLOUR>
void countAllPawnMoves(Tally& tally, const Board& board, const NodeLegality& node, Bitboard targets) {
  const Bitboard pawns = board.pieces[COLOUR][PAWN], empty = ~allPieces(board);
  countPawnMoves<COLOUR>(tally, pawns & ~node.pinned, empty, targets);
  for (Bitboard pinned = pawns & node.pinned; pinned;) {
    const int from = popLowest(pinned);
    countPawnMoves<COLOUR>(tally, squareBit(from), empty, targets & lineThrough(node.king, from));
  }
}

// A move the generator produces whose legality is tested by making it.
bool legalWhenMade(const Board& board, Move move, int colour) {
  Board copy = board;
  return tryMove(copy, move, colour);
}

// The legal moves of colour, and the captures among them.
uint64_t countLegalMoves(const Board& board, int colour, uint64_t& captureCounter) {
  NodeLegality node;
  initNodeLegality(node, board, colour);
  const Bitboard* own = board.pieces[colour];
  const Bitboard all = allPieces(board), notOwn = ~board.occupancy[colour];
  Tally tally{board.occupancy[colour ^ 1]};

  for (Bitboard steps = kingAttacks[node.king] & notOwn; steps;) {
    const int to = popLowest(steps);
    if (kingStepSafe(board, colour, to)) tally.add(squareBit(to), 1);
  }

  if (!moreThanOne(node.checkers)) {
    const Bitboard targets = node.evasionSquares & notOwn;
    // A pinned knight cannot stay on its line.
    for (Bitboard knights = own[KNIGHT] & ~node.pinned; knights;)
      tally.add(knightAttacks[popLowest(knights)] & targets, 1);
    for (Bitboard diagonal = own[BISHOP] | own[QUEEN]; diagonal;) {
      const int from = popLowest(diagonal);
      Bitboard to = bishopAttacks(from, all) & targets;
      if (node.pinned & squareBit(from)) to &= lineThrough(node.king, from);
      tally.add(to, 1);
    }
    for (Bitboard straight = own[ROOK] | own[QUEEN]; straight;) {
      const int from = popLowest(straight);
      Bitboard to = rookAttacks(from, all) & targets;
      if (node.pinned & squareBit(from)) to &= lineThrough(node.king, from);
      tally.add(to, 1);
    }
    if (colour == WHITE)
      countAllPawnMoves<WHITE>(tally, board, node, targets);
    else
      countAllPawnMoves<BLACK>(tally, board, node, targets);

    // The generator never castles out of check: the king's own square must
    // be safe. Nor with anything between the king and the rook, which is
    // the quick test that turns most castlings down.
    if (!node.checkers && (board.castlingRights & (3 << (2 * colour))))
      for (const bool aSide : {false, true}) {
        const int right = castlingRight(colour, aSide);
        if (!(board.castlingRights & (1 << right)) || (squaresBetween(node.king, castlingRookFrom(board, right)) & all))
          continue;
        const Move castling = makeMoveCode(node.king, castlingKingTo(right), KIND_CASTLING);
        if (isPseudoLegal(board, castling) && legalWhenMade(board, castling, colour)) ++tally.nodes;
      }
  }

  // En passant as the generator gives it, in double check too.
  if (board.epFile != NO_EP_FILE) {
    const int m = board.epFile + 24 + 8 * (colour ^ 1), to = colour == WHITE ? m + 8 : m - 8;
    const Bitboard pawns = own[PAWN];
    for (const int from : {m + 1, m - 1}) {
      if (fileOf(m) == (from > m ? 7 : 0) || !(pawns & squareBit(from))) continue;
      if (legalWhenMade(board, makeMoveCode(from, to, KIND_EN_PASSANT), colour)) {
        ++tally.nodes;
        ++tally.captures;
      }
    }
  }
  captureCounter += tally.captures;
  return tally.nodes;
}

uint64_t perftFrom(const Board& board, int colour, int depth, uint64_t& captureCounter, const std::atomic<bool>* stop) {
  // Near the leaves a subtree is too small to be worth the test.
  if (depth >= 3 && stop && stop->load(std::memory_order_relaxed)) return 0;
  MoveList list;
  allMoves(board, list, colour);
  NodeLegality node;
  initNodeLegality(node, board, colour);
  uint64_t nodes = 0;
  for (const Move move : list) {
    Board child;
    if (moveFrom(move) == node.king || isEnPassant(move)) {
      child = board;
      if (!tryMove(child, move, colour)) continue;
    } else {
      if (!pieceMoveLegal(node, move)) continue;
      child = board;
      makeMove(child, move, colour);
    }
    if (isCapture(move)) ++captureCounter;
    nodes += depth == 2 ? countLegalMoves(child, colour ^ 1, captureCounter)
                        : perftFrom(child, colour ^ 1, depth - 1, captureCounter, stop);
  }
  return nodes;
}

}  // namespace

uint64_t perft(const Board& board, int colour, int depth, uint64_t& captureCounter, const std::atomic<bool>* stop) {
  assert(colour == board.sideToMove);
  if (depth == 0) return 1;
  if (depth == 1) return countLegalMoves(board, colour, captureCounter);
  return perftFrom(board, colour, depth, captureCounter, stop);
}
