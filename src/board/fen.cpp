/*
 * Turns FEN text into a Board and back, and coordinate move text into a Move and back, for
 * standard chess and Chess960. parseFen is lenient and fills a Board from whatever it is given.
 * fenError checks the form of the fields first, then calls parseFen itself and tests the resulting
 * position. Both go through readCastling, so a castling field is read by the same rules whether it
 * is being loaded or checked. parseMove and the moveToText overload that takes a board share one
 * test for when castling is written as a king step and when as the king taking its rook.
 */
#include "board/fen.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/attacks.h"
#include "board/bitops.h"
#include "board/fen_placement.h"

namespace {

// A letter's index here is its piece code, colour * 6 + type: 'n' is at 7, so colour 1 and type 1.
// Reading and writing both depend on this order. The array ends in a NUL that strchr can also
// match, hence the separate test for a zero character before each search.
const char PIECE_LETTERS[] = "PNBRQKpnbrqk";

// Whether castling with this right from kingFrom has its standard chess form:
// the king on the e-file and the rook in its corner. Only then does the
// king's two-square step name it; otherwise, as after leaving Chess960 in a
// Chess960 position, the standard text could be a plain king step, and the
// king taking its own rook stands for it in either mode.
bool castlesAsInStandardChess(const Board& board, int right, int kingFrom) {
  // Rights 0 and 1 expect the king on square 4 (e1), rights 2 and 3 on square 60 (e8).
  return kingFrom == 56 * (right >> 1) + 4 && board.castlingRookFile[right] == ((right & 1) ? 0 : 7);
}

// Empty parts between separators are kept, but one after a final separator is dropped: "8/8/"
// gives two parts. fenError therefore tests for a trailing slash itself.
std::vector<std::string> splitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) {
      if (start < text.size()) parts.push_back(text.substr(start));
      break;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Fills codes[64] from the placement field; returns the number of squares described.
int readPlacement(const std::string& field, int codes[64]) {
  for (int i = 0; i < 64; ++i) codes[i] = -1;
  std::vector<std::string> ranks = splitAt(field, '/');
  int square = 0;
  // FEN lists rank 8 first, so walking the list backwards makes square 0 a1. A missing rank is
  // skipped without advancing square, so the last rank given still starts at a1.
  for (int r = 7; r >= 0; --r) {
    if (r >= static_cast<int>(ranks.size())) continue;
    for (char c : ranks[r]) {
      const char* found = c ? std::strchr(PIECE_LETTERS, c) : nullptr;
      if (found) {
        // The count may run past 63 on overlong input; only the write is bounded.
        if (square < 64) codes[square] = static_cast<int>(found - PIECE_LETTERS);
        ++square;
      } else if (c >= '2' && c <= '8') {
        square += c - '0';
      } else {
        // A '1' lands here too and advances one square like the other digits; an unknown character
        // is treated as one empty square.
        ++square;
      }
    }
  }
  return square;
}

// The fields of a FEN: any run of spaces and tabs separates two of them.
std::vector<std::string> fenFields(const std::string& text) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    // No empty field is ever stored, which lets fenError call back() on the placement field
    // without testing it first.
    if (i > start) fields.push_back(text.substr(start, i - start));
  }
  return fields;
}

// Accepts one leading sign, and needs at least one digit with nothing after the last. The sign is
// judged later, by inRange.
bool isDecimal(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i > digits && i == text.size();
}

// Whether a decimal field lies in 0..limit (it may be far beyond any integer type).
bool inRange(const std::string& text, long limit) {
  size_t i = text.find_first_not_of(" \t+");
  if (i == std::string::npos || text.find('-') != std::string::npos) return false;
  while (i + 1 < text.size() && text[i] == '0') ++i;
  // Leading zeros are already skipped, keeping one digit for "000". At most six characters then
  // remain, so stol cannot overflow. This relies on isDecimal having passed the text, since stol
  // throws when it finds no digits.
  return text.size() - i <= 6 && std::stol(text.substr(i)) <= limit;
}

const char* const COLOUR_NAMES[2] = {"white", "black"};
const char* const SIDE_NAMES[2] = {"h-side", "a-side"};

// The rook a right castles with, from the castling field's letter: KQkq mean
// the standard rooks, or in Chess960 the outermost rook on that side of the
// king (X-FEN); in Chess960 a file letter names the rook itself (A-H for
// White, a-h for Black, Shredder-FEN). Empty when the letter names a right;
// otherwise why not.
std::string readCastlingLetter(char letter, const Board& board, bool chess960, int& right, int& rookFile) {
  // Case alone gives the colour, for KQkq and for file letters alike.
  const bool black = letter >= 'a' && letter <= 'z';
  const int colour = black ? BLACK : WHITE;
  const char upper = black ? char(letter - 'a' + 'A') : letter;
  const std::string named = std::string("FEN castling right ") + letter;
  // Standard mode does not look at the pieces; fenError compares these rights with the king and
  // rook squares afterwards.
  if (!chess960) {
    if (upper != 'K' && upper != 'Q')
      return std::string("FEN castling field has an unexpected character '") + letter + "'";
    right = castlingRight(colour, upper == 'Q');
    rookFile = upper == 'Q' ? 0 : 7;
    return "";
  }
  if (upper != 'K' && upper != 'Q' && (upper < 'A' || upper > 'H'))
    return std::string("FEN castling field has an unexpected character '") + letter + "'";
  const int backRank = colour == WHITE ? 0 : 7;
  // parseFen stores NO_SQUARE for a side without a king and gets here before fenError has counted
  // the kings, so the square is tested before its rank is used.
  const int king = board.kingSquare[colour];
  if (king >= 64 || rankOf(king) != backRank)
    return named + " without a " + COLOUR_NAMES[colour] + " king on its back rank";
  const Bitboard rooks = board.pieces[colour][ROOK] & (RANK_1 << (8 * backRank));
  if (upper == 'K' || upper == 'Q') {
    const bool aSide = upper == 'Q';
    // With the king on e1 (bit 4) the a-side mask is bits 0 to 3 and the h-side mask starts at bit
    // 5. With the king on h8 the shift drops the bit, the subtraction gives all ones, and the
    // inverted mask is empty, as it should be. Lower ranks in the a-side mask do no harm because
    // rooks is already cut to the back rank.
    const Bitboard side = aSide ? rooks & (squareBit(king) - 1) : rooks & ~((squareBit(king) << 1) - 1);
    if (!side) return named + " without a " + COLOUR_NAMES[colour] + " rook on the king's " + SIDE_NAMES[aSide];
    right = castlingRight(colour, aSide);
    // The outermost rook is the lowest square on the a-side and the highest on the h-side.
    rookFile = fileOf(aSide ? lowestSquare(side) : highestSquare(side));
    return "";
  }
  rookFile = upper - 'A';
  if (!(rooks & squareBit(backRank * 8 + rookFile)))
    return named + " without a " + COLOUR_NAMES[colour] + " rook on " + char('a' + rookFile) + char('1' + backRank);
  // The rook cannot share the king's square, so the files differ and the comparison settles the
  // side.
  right = castlingRight(colour, rookFile < fileOf(king));
  return "";
}

// Sets the rights and rook files of the castling field on board, whose pieces
// are in place; letters that name no right are passed over. Returns the first
// problem, empty when there is none.
std::string readCastling(const std::string& field, Board& board, bool chess960) {
  // Rights and rook files are reset first, so fenError can run this a second time on a board
  // parseFen has already filled.
  board.castlingRights = 0;
  setStandardRookFiles(board);
  if (field == "-") return "";
  std::string error;
  for (const char letter : field) {
    int right = 0, rookFile = 0;
    std::string problem = readCastlingLetter(letter, board, chess960, right, rookFile);
    // Two letters can name one right in Chess960: with the king on e1 and its outermost rook on
    // h1, "KH" gives right 0 twice. The first letter stands and the second is the problem.
    if (problem.empty() && (board.castlingRights & (1 << right)))
      problem = std::string("FEN castling field names the ") + COLOUR_NAMES[right >> 1] + " " + SIDE_NAMES[right & 1] +
                " right twice";
    if (!problem.empty()) {
      // Only the first problem is kept, but reading goes on, so parseFen still gets the rights
      // named by later letters.
      if (error.empty()) error = problem;
      continue;
    }
    board.castlingRights |= uint8_t(1 << right);
    board.castlingRookFile[right] = uint8_t(rookFile);
  }
  return error;
}

}  // namespace

// Missing fields are padded with empty ones: an empty side field reads as Black, an empty castling
// field gives no rights and an empty en-passant field gives no file. The steps below depend on
// order: castling needs the piece sets and king squares, and the key is computed from the finished
// board.
Board parseFen(const std::string& text, bool chess960) {
  std::vector<std::string> fields = fenFields(text);
  while (fields.size() < 4) fields.emplace_back();

  int codes[64];
  readPlacement(fields[0], codes);

  Board board{};
  for (int s = 0; s < 64; ++s)
    if (codes[s] >= 0) board.pieces[codes[s] / 6][codes[s] % 6] |= squareBit(s);
  for (int colour = 0; colour < 2; ++colour) {
    for (int type = PAWN; type <= KING; ++type) board.occupancy[colour] |= board.pieces[colour][type];
    const Bitboard king = board.pieces[colour][KING];
    board.kingSquare[colour] = uint8_t(king ? lowestSquare(king) : NO_SQUARE);
  }

  fillOccupants(board);
  board.sideToMove = fields[1] == "w" ? WHITE : BLACK;
  readCastling(fields[2], board, chess960);
  // Only the file letter is used; the rank follows from the side to move.
  board.epFile = fields[3] == "-" || fields[3].empty() ? NO_EP_FILE : static_cast<uint8_t>(fields[3][0] - 'a');

  // Counters are read only when there are exactly six fields; any other number gives clock 0 and
  // move 1.
  if (fields.size() == 6) {
    // fenError limits both counters to 65279 before it calls parseFen, so on that path the casts
    // lose nothing.
    board.fiftyMoveCounter = static_cast<uint16_t>(std::atoi(fields[4].c_str()));
    board.moveNumber = static_cast<uint16_t>(std::atoi(fields[5].c_str()));
  } else {
    board.fiftyMoveCounter = 0;
    board.moveNumber = 1;
  }
  board.zobristKey = computeKey(board);
  return board;
}

// Order matters here: the text checks come before parseFen, which takes the en-passant letter and
// the counters as they are, and the king count comes before the tests that need a king on the
// board.
std::string fenError(const std::string& text, bool chess960) {
  std::vector<std::string> fields = fenFields(text);
  if (fields.size() < 4) return "FEN needs at least four fields";

  std::vector<std::string> ranks = splitAt(fields[0], '/');
  if (ranks.size() != 8 || fields[0].back() == '/') return "FEN placement needs eight ranks";
  for (const std::string& rank : ranks) {
    int squares = 0;
    for (char c : rank) {
      if (c >= '1' && c <= '8')
        squares += c - '0';
      else if (c && std::strchr(PIECE_LETTERS, c))
        ++squares;
      else
        return std::string("FEN placement has an unknown character '") + c + "'";
    }
    if (squares != 8) return "FEN placement rank '" + rank + "' does not describe eight squares";
  }
  if (fields[1] != "w" && fields[1] != "b") return "FEN side to move must be w or b";
  const std::string& ep = fields[3];
  // With White to move, Black has just double-stepped, so the square passed over is on rank 6;
  // with Black to move it is on rank 3.
  const char epRank = fields[1] == "w" ? '6' : '3';
  if (ep != "-" && (ep.size() != 2 || ep[0] < 'a' || ep[0] > 'h' || ep[1] != epRank))
    return std::string("FEN en-passant field must be - or a square on rank ") + epRank + " for the side to move";
  if (fields.size() == 6 && (!isDecimal(fields[4]) || !isDecimal(fields[5])))
    return "FEN move counters must be numbers";
  // Moves keep the counters at these limits once they reach them.
  if (fields.size() == 6 && !inRange(fields[4], MAX_HALF_MOVE_CLOCK))
    return "FEN half-move clock must be from 0 to " + std::to_string(MAX_HALF_MOVE_CLOCK);
  if (fields.size() == 6 && !inRange(fields[5], MAX_MOVE_NUMBER))
    return "FEN move number must be from 0 to " + std::to_string(MAX_MOVE_NUMBER);

  Board board = parseFen(text, chess960);
  for (int colour = 0; colour < 2; ++colour) {
    const char* side = colour == WHITE ? "white" : "black";
    if (popCount(board.pieces[colour][KING]) != 1) return std::string("FEN needs exactly one ") + side + " king";
    if (popCount(board.occupancy[colour]) > 16) return std::string("FEN has more than 16 ") + side + " pieces";
    if (popCount(board.pieces[colour][PAWN]) > 8) return std::string("FEN has more than 8 ") + side + " pawns";
  }
  if ((board.pieces[WHITE][PAWN] | board.pieces[BLACK][PAWN]) & (RANK_1 | RANK_8))
    return "FEN has a pawn on the first or last rank";

  // parseFen drops the message readCastling returns, so the field is read again to get it.
  const std::string castlingProblem = readCastling(fields[2], board, chess960);
  if (!castlingProblem.empty()) return castlingProblem;
  // In Chess960 readCastlingLetter has already matched each right with a king and rook; in
  // standard chess that is done here, against the fixed squares.
  if (!chess960) {
    const struct {
      int bit, king, rook, colour;
      char letter;
    } rights[] = {{1, 4, 7, WHITE, 'K'}, {2, 4, 0, WHITE, 'Q'}, {4, 60, 63, BLACK, 'k'}, {8, 60, 56, BLACK, 'q'}};
    for (const auto& r : rights)
      if ((board.castlingRights & r.bit) &&
          (!(board.pieces[r.colour][KING] & squareBit(r.king)) || !(board.pieces[r.colour][ROOK] & squareBit(r.rook))))
        return std::string("FEN castling right ") + r.letter + " without its king and rook on their squares";
  }

  if (board.epFile != NO_EP_FILE) {
    const int them = board.sideToMove ^ 1;
    // For e6 with White to move, epFile is 4 and them is 1, so the pawn must be on 36 (e5), with
    // 44 (e6) and 52 (e7) both empty.
    const int pawnSquare = board.epFile + 24 + 8 * them;  // where the pawn stands after its double step
    const int passed = them == WHITE ? pawnSquare - 8 : pawnSquare + 8;
    const int origin = them == WHITE ? pawnSquare - 16 : pawnSquare + 16;
    if (!(board.pieces[them][PAWN] & squareBit(pawnSquare)) || (allPieces(board) & squareBit(passed)) ||
        (allPieces(board) & squareBit(origin)))
      return "FEN en-passant square without a pawn that has just advanced two squares";
  }
  if (inCheck(board, board.sideToMove ^ 1)) return "FEN has the side not to move in check";
  return "";
}

bool isMoveText(const std::string& text) {
  if (text.size() < 4 || text.size() > 5) return false;
  for (int i = 0; i < 4; i += 2)
    if (text[i] < 'a' || text[i] > 'h' || text[i + 1] < '1' || text[i + 1] > '8') return false;
  return text.size() == 4 || std::strchr("nbrq", text[4]) != nullptr;
}

// Reads the first four characters without checking length or range, so the text must already have
// the form isMoveText accepts.
ParsedMove parseMove(const Board& board, const std::string& text, bool chess960) {
  const int colour = board.sideToMove;
  const int from = (text[0] - 'a') + 8 * (text[1] - '1');
  const int to = (text[2] - 'a') + 8 * (text[3] - '1');
  // In Chess960 the king takes its own castling rook; the move goes to the
  // king's destination. Taking another rook stays a plain, illegal, move.
  if ((board.pieces[colour][KING] & squareBit(from)) && (board.pieces[colour][ROOK] & squareBit(to))) {
    // A rook on a lower square than the king means the a-side. For e1h1, from is 4 and to is 7,
    // giving right 0 and king destination 6 (g1).
    const int right = castlingRight(colour, to < from);
    if ((board.castlingRights & (1 << right)) && castlingRookFrom(board, right) == to &&
        (chess960 || !castlesAsInStandardChess(board, right, from)))
      return {makeMoveCode(from, castlingKingTo(right), KIND_CASTLING), false};
  }
  const bool capture = (board.occupancy[colour ^ 1] & squareBit(to)) != 0;
  const bool pawn = (board.pieces[colour][PAWN] & squareBit(from)) != 0;
  const bool king = (board.pieces[colour][KING] & squareBit(from)) != 0;
  const int distance = std::abs(to - from);

  int kind = capture ? KIND_CAPTURE : KIND_QUIET;
  bool enPassant = false, castling = false;
  // Pawn pushes change the square by 8 or 16 and diagonal steps by 7 or 9, so an odd distance to a
  // square without an enemy piece can only be en passant.
  if (pawn && !capture && (distance & 1)) {
    kind = KIND_EN_PASSANT;
    enPassant = true;
  } else if (pawn && distance == 16) {
    kind = KIND_DOUBLE_PUSH;
  } else if (king && distance == 2 && !chess960) {
    kind = KIND_CASTLING;
    castling = true;
  }
  if (text.size() == 5 && !enPassant) {
    // The leading space makes each letter's index equal its piece type, knight 1 to queen 4.
    // Subtracting 1 then gives the offset from the first promotion kind: 'n' adds 0 and 'q' adds
    // 3.
    const char* promotions = " nbrq";
    const char* found = std::strchr(promotions, text[4]);
    if (found && *found != ' ')
      kind = (capture ? KIND_CAPTURE_PROMOTION : KIND_PROMOTION) + int(found - promotions) - 1;
  }
  // En passant needs no term of its own, being a pawn move. Castling counts as irreversible, here
  // and in the early return above.
  return {makeMoveCode(from, to, kind), !capture && !pawn && !castling};
}

std::string moveToText(Move move) {
  std::string text;
  text += static_cast<char>('a' + fileOf(moveFrom(move)));
  text += static_cast<char>('1' + rankOf(moveFrom(move)));
  text += static_cast<char>('a' + fileOf(moveTo(move)));
  text += static_cast<char>('1' + rankOf(moveTo(move)));
  if (moveKind(move) >= KIND_PROMOTION) text += " nbrq"[promotedType(move)];
  return text;
}

// Castling moves hold the king's destination, not the rook's square, so the rook's square is
// looked up from the board when the text must name it.
std::string moveToText(const Board& board, Move move, bool chess960) {
  if (!isCastling(move)) return moveToText(move);
  const int right = castlingRightOf(move);
  if (!chess960 && castlesAsInStandardChess(board, right, moveFrom(move))) return moveToText(move);
  const int rookFrom = castlingRookFrom(board, right);
  // The move is re-encoded only to borrow the square formatting; a quiet kind adds no promotion
  // letter.
  return moveToText(makeMoveCode(moveFrom(move), rookFrom, KIND_QUIET));
}

std::string toFen(const Board& board, bool chess960) {
  const std::array<int32_t, 64> mailbox = toMailbox(board);
  char squares[64];
  for (int square = 0; square < 64; ++square)
    squares[square] = mailbox[square] < 0 ? '.' : PIECE_LETTERS[mailbox[square]];
  std::string fen = fenPlacement(squares);
  fen += board.sideToMove == WHITE ? " w " : " b ";
  std::string castling;
  // Rights run in the order K, Q, k, q. In Chess960 rook file 7 becomes 'H' for White and 'h' for
  // Black, so full rights with corner rooks give HAha.
  for (int right = 0; right < 4; ++right) {
    if (!(board.castlingRights & (1 << right))) continue;
    const char base = right < 2 ? 'A' : 'a';
    castling += chess960 ? char(base + board.castlingRookFile[right]) : "KQkq"[right];
  }
  fen += castling.empty() ? "-" : castling;
  if (board.epFile == NO_EP_FILE)
    fen += " -";
  else
    fen += std::string(" ") + char('a' + board.epFile) + (board.sideToMove == WHITE ? '6' : '3');
  // Both counters are written every time, so the text has the six fields parseFen needs to read
  // them back.
  fen += " " + std::to_string(board.fiftyMoveCounter) + " " + std::to_string(board.moveNumber);
  return fen;
}
