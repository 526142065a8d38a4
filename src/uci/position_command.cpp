// position: set the current position from the initial position or a FEN,
// play the listed moves and record the keys of the positions since the last
// irreversible move. Input is checked before anything changes: a bad FEN or a
// move that is not legal leaves the position and its history as they were.
#include <algorithm>

#include "board/fen.h"
#include "board/output.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "search/thread_data.h"
#include "uci/commands.h"

namespace {

void refuse(const std::string& reason) { writeLine("info string " + reason); }

bool contains(const std::vector<std::string>& words, size_t from, size_t to, const char* word) {
  return std::find(words.begin() + long(from), words.begin() + long(to), word) != words.begin() + long(to);
}

}  // namespace

void positionCommand(UciState& state) {
  const std::vector<std::string>& words = state.words;
  const size_t n = words.size();
  const size_t movesAt = size_t(std::find(words.begin(), words.end(), "moves") - words.begin());

  // The FEN wins when both startpos and fen are given.
  std::string fen;
  if (contains(words, 1, movesAt, "startpos")) fen = START_FEN;
  const size_t fenAt = size_t(std::find(words.begin() + 1, words.begin() + long(movesAt), "fen") - words.begin());
  if (fenAt < movesAt) {
    // A FEN of two fields (placement and side) means no castling right and no en-passant square.
    const size_t fields = std::min<size_t>(movesAt - fenAt - 1, 6);
    if (fields < 2) return refuse("position fen needs a placement and a side to move");
    if (fields == 3 || fields == 5) return refuse("position fen has too few fields");
    fen = words[fenAt + 1];
    for (size_t i = fenAt + 2; i <= fenAt + fields; ++i) fen += " " + words[i];
    if (fields == 2) fen += " - -";
  }
  if (fen.empty()) return refuse("position needs startpos or fen");
  const std::string error = fenError(fen, chess960);
  if (!error.empty()) return refuse(error);

  Board board = parseFen(fen, chess960);
  uint64_t keys[GAME_HISTORY_LIMIT];
  int count = 0;
  for (size_t i = movesAt + 1; i < n; ++i) {
    const std::string& word = words[i];
    if (!isMoveText(word)) return refuse("position has a malformed move '" + word + "'");
    const ParsedMove parsed = parseMove(board, word, chess960);
    if (!isLegalMove(board, parsed.move)) return refuse("position has an illegal move '" + word + "'");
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

  state.position = board;
  SearchThreadData& td = *threadDataList[0];
  std::copy(keys, keys + count, td.historyKeys);
  td.historyCount = count;
  td.historyRootIndex = count - 1;
}
