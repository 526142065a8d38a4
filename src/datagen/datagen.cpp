#include "datagen/datagen.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "board/output.h"
#include "datagen/self_play.h"
#include "nnue/network.h"
#include "search/search.h"
#include "search/stop_signals.h"
#include "search/thread_data.h"
#include "tablebase/tablebase.h"

namespace {

constexpr int MAX_WORKERS = 256;
constexpr int HARD_NODE_FACTOR = 8;
constexpr int64_t PROGRESS_INTERVAL_NS = 5'000'000'000;

volatile sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }

// A finished game on the pipe: its index, its record count, then the records.
struct GameHeader {
  uint64_t index;
  uint64_t count;
};

bool writeAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

// A worker: games worker, worker + workers, ... each sent whole.
[[noreturn]] void runWorker(int worker, int workers, const DatagenOptions& options, int fd) {
  // The parent decides when the run stops (a signal to the whole process
  // group reaches it too), then ends the workers; a worker whose parent has
  // gone ends at its next write to the pipe.
  signal(SIGINT, SIG_IGN);
  signal(SIGTERM, SIG_IGN);
  SelfPlaySettings settings;
  settings.softNodes = options.nodes;
  settings.hardNodes = options.hardNodes ? options.hardNodes : options.nodes * HARD_NODE_FACTOR;
  settings.frc = options.frc;
  settings.tablebases = maxTablebasePieces > 0;
  for (uint64_t index = uint64_t(worker); index < options.games; index += uint64_t(workers)) {
    const std::vector<TrainingRecord> records = playSelfPlayGame(options.seed, index, settings);
    const GameHeader header{index, records.size()};
    if (!writeAll(fd, &header, sizeof header) || !writeAll(fd, records.data(), records.size() * sizeof(TrainingRecord)))
      _exit(1);
  }
  close(fd);
  _exit(0);
}

std::string duration(double seconds) {
  const long s = long(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%ldh%02ldm%02lds", s / 3600, s / 60 % 60, s % 60);
  return text;
}

bool parseCount(const std::string& text, uint64_t& value) {
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stoull(text);
  return true;
}

}  // namespace

std::string parseDatagenArguments(const std::vector<std::string>& words, DatagenOptions& options) {
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--frc") {
      options.frc = true;
      continue;
    }
    const bool known = word == "--threads" || word == "--games" || word == "--nodes" || word == "--hard-nodes" ||
                       word == "--out" || word == "--seed" || word == "--syzygy" || word == "--eval" ||
                       word == "--eval-file";
    if (!known) return "unknown option '" + word + "'";
    if (i + 1 == words.size()) return word + " needs a value";
    const std::string& value = words[++i];
    uint64_t number = 0;
    if (word == "--out") {
      options.out = value;
    } else if (word == "--syzygy") {
      options.syzygy = value;
    } else if (word == "--eval") {
      if (value != "classical" && value != "network") return "--eval must be classical or network";
      options.evaluation = value == "network";
    } else if (word == "--eval-file") {
      options.evalFile = value;
      options.evaluation = 1;
    } else if (!parseCount(value, number)) {
      return word + " needs a non-negative whole number, not '" + value + "'";
    } else if (word == "--threads") {
      if (number < 1 || number > MAX_WORKERS) return "--threads must be from 1 to " + std::to_string(MAX_WORKERS);
      options.threads = int(number);
    } else if (word == "--games") {
      if (number < 1) return "--games must be at least 1";
      options.games = number;
    } else if (word == "--nodes") {
      if (number < 1 || number > (uint64_t(1) << 40)) return "--nodes must be from 1 to 2^40";
      options.nodes = number;
    } else if (word == "--hard-nodes") {
      if (number < 1 || number > (uint64_t(1) << 40)) return "--hard-nodes must be from 1 to 2^40";
      options.hardNodes = number;
    } else {
      options.seed = number;
    }
  }
  if (options.out.empty()) return "--out FILE is required";
  if (options.games == 0) return "--games G is required";
  if (options.hardNodes && options.hardNodes < options.nodes) return "--hard-nodes must be at least --nodes";
  return "";
}

namespace {

// The output file, opened to append: -1, with the reason reported, when it
// cannot be opened or does not hold whole records.
int openOutput(const std::string& path) {
  const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (out < 0) {
    writeReport("datagen: cannot open " + path + ": " + std::strerror(errno) + "\n");
    return -1;
  }
  struct stat status;
  if (fstat(out, &status) != 0 || status.st_size % off_t(sizeof(TrainingRecord)) != 0) {
    writeReport("datagen: " + path + " is " + std::to_string(status.st_size) +
                " bytes, not a whole number of 32-byte records; refusing to append to it\n");
    close(out);
    return -1;
  }
  return out;
}

void catchStopSignals() {
  struct sigaction action {};
  action.sa_handler = requestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

// The worker processes and the read ends of their pipes (-1 once closed).
struct Workers {
  std::vector<pid_t> pids;
  std::vector<int> fds;
  int open = 0;

  // Stops every worker and closes what is left open.
  void end() {
    for (const pid_t pid : pids) kill(pid, SIGKILL);
    for (const pid_t pid : pids) waitpid(pid, nullptr, 0);
    for (int& fd : fds) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
  }
};

// Forks the workers, each with a pipe to this process: false, with the
// reason reported and any started worker stopped, when one cannot start.
bool startWorkers(const DatagenOptions& options, int count, int out, Workers& workers) {
  for (int w = 0; w < count; ++w) {
    int p[2];
    if (pipe(p) != 0) {
      writeReport(std::string("datagen: pipe failed: ") + std::strerror(errno) + "\n");
      workers.end();
      return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
      writeReport(std::string("datagen: fork failed: ") + std::strerror(errno) + "\n");
      close(p[0]);
      close(p[1]);
      workers.end();
      return false;
    }
    if (pid == 0) {
      close(p[0]);
      close(out);
      for (const int fd : workers.fds) close(fd);
      runWorker(w, count, options, p[1]);
    }
    close(p[1]);
    workers.pids.push_back(pid);
    workers.fds.push_back(p[0]);
  }
  workers.open = count;
  return true;
}

// Games arrive from the workers in any order and are written in index order.
struct Collector {
  std::vector<std::vector<char>> pending;          // bytes of each worker's stream not yet a whole game
  std::map<uint64_t, std::vector<char>> finished;  // whole games waiting for their turn
  uint64_t nextGame = 0, written = 0;

  // Moves every whole game in worker w's stream to the finished games.
  void take(int w, const char* bytes, size_t size) {
    std::vector<char>& data = pending[size_t(w)];
    data.insert(data.end(), bytes, bytes + size);
    for (;;) {
      GameHeader header;
      if (data.size() < sizeof header) break;
      std::memcpy(&header, data.data(), sizeof header);
      const size_t whole = sizeof header + header.count * sizeof(TrainingRecord);
      if (data.size() < whole) break;
      finished[header.index].assign(data.begin() + long(sizeof header), data.begin() + long(whole));
      data.erase(data.begin(), data.begin() + long(whole));
    }
  }

  // Writes the finished games that come next; false when writing fails.
  bool writeInOrder(int out, const std::string& path) {
    for (auto it = finished.begin(); it != finished.end() && it->first == nextGame; it = finished.erase(it)) {
      if (!writeAll(out, it->second.data(), it->second.size())) {
        writeReport("datagen: writing " + path + " failed: " + std::strerror(errno) + "\n");
        return false;
      }
      written += it->second.size() / sizeof(TrainingRecord);
      ++nextGame;
    }
    return true;
  }
};

// Waits up to a second for the workers and reads what they sent; a worker
// whose pipe ends is closed. False when polling fails.
bool readWorkers(Workers& workers, Collector& collector) {
  std::vector<pollfd> polled;
  std::vector<int> owner;
  for (size_t w = 0; w < workers.fds.size(); ++w)
    if (workers.fds[w] >= 0) {
      polled.push_back({workers.fds[w], POLLIN, 0});
      owner.push_back(int(w));
    }
  const int ready = poll(polled.data(), polled.size(), 1000);
  if (ready < 0 && errno != EINTR) return false;
  for (size_t k = 0; ready > 0 && k < polled.size(); ++k) {
    if (!(polled[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    int& fd = workers.fds[size_t(owner[k])];
    char buffer[1 << 16];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      fd = -1;
      --workers.open;
      continue;
    }
    collector.take(owner[k], buffer, size_t(n));
  }
  return true;
}

void reportProgress(const DatagenOptions& options, const Collector& collector, int64_t start, bool final) {
  const double seconds = double(steadyNanoseconds() - start) / 1e9;
  const double rate = seconds > 0 ? double(collector.written) / seconds : 0;
  const double gameRate = seconds > 0 ? double(collector.nextGame) / seconds : 0;
  std::string line = "datagen: games " + std::to_string(collector.nextGame) + "/" + std::to_string(options.games) +
                     "  positions " + std::to_string(collector.written) + "  " + std::to_string(long(rate)) + " pos/s";
  if (!final && gameRate > 0) line += "  left " + duration(double(options.games - collector.nextGame) / gameRate);
  if (final) line += "  in " + duration(seconds);
  writeReport(line + "\n");
}

}  // namespace

int runDatagen(const DatagenOptions& options) {
  if (!options.syzygy.empty()) {
    loadTablebases(options.syzygy);
    if (maxTablebasePieces == 0) {
      writeReport("datagen: no tablebases found in " + options.syzygy + "\n");
      return 1;
    }
  }
  if (!options.evalFile.empty()) {
    std::string error;
    if (!loadNetworkFile(options.evalFile, error)) {
      writeReport("datagen: " + error + "\n");
      return 1;
    }
  }
  if (options.evaluation >= 0) useNnue = options.evaluation == 1;
  const int out = openOutput(options.out);
  if (out < 0) return 1;
  silentSearch = true;
  chess960 = options.frc;
  catchStopSignals();

  const int count = int(std::min<uint64_t>(uint64_t(options.threads), options.games));
  Workers workers;
  if (!startWorkers(options, count, out, workers)) {
    close(out);
    return 1;
  }
  Collector collector;
  collector.pending.resize(size_t(count));
  bool failed = false;
  const int64_t start = steadyNanoseconds();
  int64_t lastProgress = start;
  while (workers.open > 0 && collector.nextGame < options.games && !stopRequested && !failed) {
    if (!readWorkers(workers, collector)) break;
    // Whole games in order; a signal arriving meanwhile waits for the game in hand.
    failed = !collector.writeInOrder(out, options.out);
    if (steadyNanoseconds() - lastProgress >= PROGRESS_INTERVAL_NS) {
      lastProgress = steadyNanoseconds();
      reportProgress(options, collector, start, false);
    }
  }
  // Every worker plays until it is stopped: one that ends first has failed.
  if (collector.nextGame < options.games && !stopRequested && !failed) {
    writeReport("datagen: a worker ended early\n");
    failed = true;
  }
  workers.end();
  close(out);
  reportProgress(options, collector, start, true);
  if (stopRequested) writeReport("datagen: stopped; " + options.out + " holds the games up to the last whole one\n");
  return failed ? 1 : 0;
}

int datagenCommand(int argc, char** argv) {
  DatagenOptions options;
  const std::string error = parseDatagenArguments(std::vector<std::string>(argv, argv + argc), options);
  if (!error.empty()) {
    writeReport("datagen: " + error +
                "\nusage: datagen --threads N --games G [--nodes 5000] [--hard-nodes H] --out FILE [--seed S] [--frc] "
                "[--syzygy DIR] [--eval classical|network] [--eval-file NET]\n");
    return 2;
  }
  return runDatagen(options);
}
