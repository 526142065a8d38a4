// position: set the current position from the initial position or a FEN,
// play the listed moves and record the keys of the positions since the last
// irreversible move. Input is checked before anything changes: a bad FEN or a
// move that is not legal leaves the position and its history as they were.
#include <algorithm>
#include <sstream>

#include "board/fen.h"
#include "board/output.h"
#include "movegen/movegen.h"
#include "search/thread_data.h"
#include "uci/commands.h"

namespace {

bool contains(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

void refuse(const std::string& reason) { writeLine("info string " + reason); }

std::string join(const std::vector<std::string>& words, size_t first, size_t last) {
  std::string text = words[first];
  for (size_t i = first + 1; i <= last; ++i) text += " " + words[i];
  return text;
}

bool isLegal(const Board& board, Move move) {
  const MoveList legal = legalMoves(board, board.sideToMove);
  return std::find(legal.begin(), legal.end(), move) != legal.end();
}

}  // namespace

void positionCommand(UciState& state) {
  const std::string& line = state.line;
  const std::vector<std::string>& words = state.words;
  const size_t n = words.size();

  std::string fen;
  if (contains(line, "startpos")) fen = START_FEN;
  if (contains(line, "fen")) {
    if (n < 4) return refuse("position fen needs a placement and a side to move");
    if (n < 5 || words[4] == "moves") fen = words[2] + " " + words[3] + " - -";
    else if (n < 7 || words[6] == "moves") fen = n >= 6 ? join(words, 2, 5) : "";
    else fen = n >= 8 ? join(words, 2, 7) : "";
    if (fen.empty()) return refuse("position fen has too few fields");
  }
  if (fen.empty()) return refuse("position needs startpos or fen");
  const std::string error = fenError(fen);
  if (!error.empty()) return refuse(error);

  Board board = parseFen(fen);
  uint64_t keys[GAME_HISTORY_LIMIT];
  int count = 0;

  const size_t movesAt = line.find("moves");
  if (movesAt != std::string::npos && movesAt + 6 < line.size()) {
    std::istringstream moveWords(line.substr(movesAt + 6));
    std::string word;
    while (moveWords >> word) {
      if (!isMoveText(word)) return refuse("position has a malformed move '" + word + "'");
      const ParsedMove parsed = parseMove(board, word);
      if (!isLegal(board, parsed.move)) return refuse("position has an illegal move '" + word + "'");
      if (parsed.reversible) {
        // Only the most recent keys can still be repeated; keep room for the search path.
        if (count == GAME_HISTORY_LIMIT) {
          std::copy(keys + 1, keys + count, keys);
          --count;
        }
        keys[count++] = board.zobristKey;
      } else {
        count = 0;
      }
      makeMove(board, parsed.move, board.sideToMove);
    }
  }

  state.position = board;
  SearchThreadData& td = *threadDataList[0];
  std::copy(keys, keys + count, td.historyKeys);
  td.historyCount = count;
  td.historyRootIndex = count - 1;
}
