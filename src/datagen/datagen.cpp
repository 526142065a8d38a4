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
                       word == "--out" || word == "--seed" || word == "--syzygy";
    if (!known) return "unknown option '" + word + "'";
    if (i + 1 == words.size()) return word + " needs a value";
    const std::string& value = words[++i];
    uint64_t number = 0;
    if (word == "--out") {
      options.out = value;
    } else if (word == "--syzygy") {
      options.syzygy = value;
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

int runDatagen(const DatagenOptions& options) {
  if (!options.syzygy.empty()) {
    loadTablebases(options.syzygy);
    if (maxTablebasePieces == 0) {
      writeReport("datagen: no tablebases found in " + options.syzygy + "\n");
      return 1;
    }
  }
  const int out = open(options.out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (out < 0) {
    writeReport("datagen: cannot open " + options.out + ": " + std::strerror(errno) + "\n");
    return 1;
  }
  struct stat status;
  if (fstat(out, &status) != 0 || status.st_size % off_t(sizeof(TrainingRecord)) != 0) {
    writeReport("datagen: " + options.out + " is " + std::to_string(status.st_size) +
                " bytes, not a whole number of 32-byte records; refusing to append to it\n");
    close(out);
    return 1;
  }
  silentSearch = true;
  chess960 = options.frc;

  struct sigaction action {};
  action.sa_handler = requestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  const int workers = int(std::min<uint64_t>(uint64_t(options.threads), options.games));
  std::vector<pid_t> pids;
  std::vector<int> fds;
  for (int w = 0; w < workers; ++w) {
    int p[2];
    if (pipe(p) != 0) {
      writeReport(std::string("datagen: pipe failed: ") + std::strerror(errno) + "\n");
      return 1;
    }
    const pid_t pid = fork();
    if (pid < 0) {
      writeReport(std::string("datagen: fork failed: ") + std::strerror(errno) + "\n");
      return 1;
    }
    if (pid == 0) {
      close(p[0]);
      close(out);
      for (const int fd : fds) close(fd);
      runWorker(w, workers, options, p[1]);
    }
    close(p[1]);
    pids.push_back(pid);
    fds.push_back(p[0]);
  }

  // Games arrive in any order; they are written in index order.
  std::vector<std::vector<char>> pending(static_cast<size_t>(workers));
  std::map<uint64_t, std::vector<char>> finished;
  uint64_t nextGame = 0, written = 0;
  bool failed = false;
  const int64_t start = steadyNanoseconds();
  int64_t lastProgress = start;
  auto progress = [&](bool final) {
    const double seconds = double(steadyNanoseconds() - start) / 1e9;
    const double rate = seconds > 0 ? double(written) / seconds : 0;
    const double gameRate = seconds > 0 ? double(nextGame) / seconds : 0;
    std::string line = "datagen: games " + std::to_string(nextGame) + "/" + std::to_string(options.games) +
                       "  positions " + std::to_string(written) + "  " + std::to_string(long(rate)) + " pos/s";
    if (!final && gameRate > 0) line += "  left " + duration(double(options.games - nextGame) / gameRate);
    if (final) line += "  in " + duration(seconds);
    writeReport(line + "\n");
  };

  int openPipes = workers;
  while (openPipes > 0 && nextGame < options.games && !stopRequested && !failed) {
    std::vector<pollfd> polled;
    std::vector<int> owner;
    for (int w = 0; w < workers; ++w)
      if (fds[size_t(w)] >= 0) {
        polled.push_back({fds[size_t(w)], POLLIN, 0});
        owner.push_back(w);
      }
    const int ready = poll(polled.data(), polled.size(), 1000);
    if (ready < 0 && errno != EINTR) break;
    for (size_t k = 0; ready > 0 && k < polled.size(); ++k) {
      if (!(polled[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const int w = owner[k];
      char buffer[1 << 16];
      const ssize_t n = read(fds[size_t(w)], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(fds[size_t(w)]);
        fds[size_t(w)] = -1;
        --openPipes;
        continue;
      }
      std::vector<char>& data = pending[size_t(w)];
      data.insert(data.end(), buffer, buffer + n);
      // Every whole game in the worker's stream moves to the finished games.
      for (;;) {
        GameHeader header;
        if (data.size() < sizeof header) break;
        std::memcpy(&header, data.data(), sizeof header);
        const size_t size = sizeof header + header.count * sizeof(TrainingRecord);
        if (data.size() < size) break;
        finished[header.index].assign(data.begin() + long(sizeof header), data.begin() + long(size));
        data.erase(data.begin(), data.begin() + long(size));
      }
    }
    // Whole games in order; a signal arriving meanwhile waits for the game in hand.
    for (auto it = finished.begin(); it != finished.end() && it->first == nextGame; it = finished.erase(it)) {
      if (!writeAll(out, it->second.data(), it->second.size())) {
        writeReport("datagen: writing " + options.out + " failed: " + std::strerror(errno) + "\n");
        failed = true;
        break;
      }
      written += it->second.size() / sizeof(TrainingRecord);
      ++nextGame;
    }
    if (steadyNanoseconds() - lastProgress >= PROGRESS_INTERVAL_NS) {
      lastProgress = steadyNanoseconds();
      progress(false);
    }
  }
  if (openPipes > 0 && nextGame < options.games && !stopRequested && !failed) {
    writeReport("datagen: a worker ended early\n");
    failed = true;
  }

  for (const pid_t pid : pids) kill(pid, SIGKILL);
  for (const pid_t pid : pids) waitpid(pid, nullptr, 0);
  for (const int fd : fds)
    if (fd >= 0) close(fd);
  close(out);
  if (nextGame < options.games && !failed && openPipes == 0) {
    writeReport("datagen: a worker ended early\n");
    failed = true;
  }
  progress(true);
  if (stopRequested) writeReport("datagen: stopped; " + options.out + " holds the games up to the last whole one\n");
  return failed ? 1 : 0;
}

int datagenCommand(int argc, char** argv) {
  DatagenOptions options;
  const std::string error = parseDatagenArguments(std::vector<std::string>(argv, argv + argc), options);
  if (!error.empty()) {
    writeReport("datagen: " + error +
                "\nusage: datagen --threads N --games G [--nodes 5000] [--hard-nodes H] --out FILE [--seed S] [--frc] "
                "[--syzygy DIR]\n");
    return 2;
  }
  return runDatagen(options);
}
