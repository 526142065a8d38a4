// The tablebase reader fed arbitrary bytes as one table file. The bytes are
// written under the table's name in a scratch directory that comes first in
// the tablebase path, so that they go through the same registration, mapping,
// parsing and probing as a file on disk; positions of the table's material
// are then probed until the decoder has read the file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "board/bitops.h"
#include "board/fen.h"
#include "board/fen_placement.h"
#include "fuzz/fuzz_targets.h"
#include "tablebase/tablebase.h"

const char* const fuzzTableNames[] = {"KPvK", "KRvK", "KQvK", "KBNvK", "KPvKP", "KPPvK"};
const int fuzzTableCount = int(sizeof(fuzzTableNames) / sizeof(fuzzTableNames[0]));

namespace {

constexpr int POSITIONS_PER_TABLE = 48;

// Positions where an en-passant capture is legal, probed with the material they have.
const char* const EN_PASSANT_FENS[] = {
    "8/8/8/8/3pP3/8/8/K6k b - e3 0 1",
    "k7/8/8/3Pp3/8/8/8/7K w - e6 0 1",
    "8/8/8/2k5/3pP3/8/8/K7 b - e3 0 1",
};

// Positions of the named material with either colour as the side written
// first and either side to move, from a fixed seed.
std::vector<Board> positionsOf(const std::string& name) {
  std::vector<Board> boards;
  std::mt19937 random(12345);
  for (int tries = 0; tries < 5000 && int(boards.size()) < POSITIONS_PER_TABLE; ++tries) {
    const bool swapColours = tries & 1;
    char squares[64];
    std::fill(squares, squares + 64, '.');
    bool placed = true;
    int side = 0;
    for (char letter : name) {
      if (letter == 'v') {
        side = 1;
        continue;
      }
      const bool white = (side == 0) != swapColours;
      int square;
      int attempts = 0;
      do {
        square = int(random() % 64);
      } while ((squares[square] != '.' || (letter == 'P' && (square < 8 || square >= 56))) && ++attempts < 100);
      if (attempts >= 100) placed = false;
      squares[square] = white ? letter : char(letter - 'A' + 'a');
    }
    if (!placed) continue;
    const std::string fen = fenPlacement(squares) + ((tries >> 1) & 1 ? " b" : " w") + " - - 0 1";
    if (fenError(fen).empty()) boards.push_back(parseFen(fen));
  }
  return boards;
}

// The boards to probe for a table: its own random positions, and the
// en-passant positions of the same material.
const std::vector<Board>& probeBoards(int table) {
  static std::map<int, std::vector<Board>> cache;
  auto found = cache.find(table);
  if (found != cache.end()) return found->second;
  std::vector<Board> boards = positionsOf(fuzzTableNames[table]);
  const Board model = boards.empty() ? Board{} : boards[0];
  for (const char* fen : EN_PASSANT_FENS) {
    const Board b = parseFen(fen);
    bool same = true;
    for (int type = 0; type < 6; ++type)
      same &=
          popCount(b.pieces[0][type] | b.pieces[1][type]) == popCount(model.pieces[0][type] | model.pieces[1][type]);
    if (same && !boards.empty()) boards.push_back(b);
  }
  return cache.emplace(table, std::move(boards)).first->second;
}

const std::string& scratchDir() {
  static const std::string dir = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/korvane-fuzz-XXXXXX";
    fuzzCheck(::mkdtemp(pattern.data()) != nullptr, "a scratch directory can be made");
    return pattern;
  }();
  static const bool removedAtExit = std::atexit([] { ::rmdir(scratchDir().c_str()); }) == 0;
  (void)removedAtExit;
  return dir;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  fuzzCheck(fd >= 0, "the scratch table can be written");
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    fuzzCheck(written > 0, "the scratch table can be written");
    data += written;
    size -= size_t(written);
  }
  ::close(fd);
}

}  // namespace

int runTablebaseInput(UciState&, const uint8_t* data, size_t size, const std::string& syzygyDir) {
  if (size == 0) return 0;
  const int table = (data[0] >> 1) % fuzzTableCount;
  const bool dtz = data[0] & 1;
  const std::string& dir = scratchDir();
  const std::string path = dir + "/" + fuzzTableNames[table] + (dtz ? ".rtbz" : ".rtbw");
  // Nothing is mapped between inputs, so rewriting the file is safe.
  writeFile(path, data + 1, size - 1);
  loadTablebases(syzygyDir.empty() ? dir : dir + ";" + syzygyDir);

  int answered = 0;
  for (const Board& board : probeBoards(table)) {
    ProbeOutcome success = PROBE_FAILED;
    const int wdl = probeWdl(board, success);
    fuzzCheck(success == 0 || (wdl >= -2 && wdl <= 2), "a win/draw/loss value lies in -2..2");
    answered += !dtz && success != 0;
    if (success == 0 || wdl == 0) continue;
    probeDtz(board, success);
    answered += dtz && success != 0;
  }
  loadTablebases("");
  ::unlink(path.c_str());
  return answered;
}
