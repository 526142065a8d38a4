/*
 * Runs a child program over three pipes and keeps what it prints in two buffers until a caller
 * takes it. Waiting goes through poll against a deadline on the steady clock, and the loops that
 * wait for output or exit empty standard error as well, so a talkative child does not stall. A
 * descriptor of -1 means that stream is closed, and a pid of -1 that there is no process left to
 * wait for. A started engine should end in waitExit, which reaps the child and closes its pipes.
 */
#include "support/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as waiting for ever.
int remainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? int(left) : 0;
}

// Reads what is available on fd into buffer; false at end of stream.
bool drain(int fd, std::string& buffer) {
  char chunk[4096];
  // Blocks when the pipe is empty but still open, so callers poll first or know that the child has
  // ended. A read error counts as end of stream.
  const ssize_t n = read(fd, chunk, sizeof chunk);
  if (n <= 0) return false;
  buffer.append(chunk, size_t(n));
  return true;
}

}  // namespace

std::vector<std::string> enginePrograms() {
  std::vector<std::string> programs;
  std::string list = KORVANE_PROGRAMS;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    // Empty items are skipped: "a,,b" gives a and b.
    if (comma > start) programs.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return programs;
}

EngineProcess startEngine(const std::string& program, const std::vector<std::string>& args,
                          unsigned long long addressSpaceLimit) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  // Writing to an engine that has died then fails with an error instead of killing this process.
  // The setting holds for the whole process.
  signal(SIGPIPE, SIG_IGN);
  const int pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // If the child kept in[1], its own standard input would never reach end of file.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (addressSpaceLimit) {
      const rlimit limit = {addressSpaceLimit, addressSpaceLimit};
      setrlimit(RLIMIT_AS, &limit);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails; waitExit then returns 127. _exit skips the exit handlers and
    // stdio buffers copied from the parent.
    _exit(127);
  }
  // With the parent's copies of the write ends closed, the reads see end of stream once the child
  // is gone.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  EngineProcess engine;
  engine.pid = pid;
  engine.toEngine = in[1];
  engine.fromEngine = out[0];
  engine.errorsFromEngine = err[0];
  return engine;
}

void sendLine(EngineProcess& engine, const std::string& line) {
  const std::string text = line + "\n";
  if (engine.toEngine >= 0 && write(engine.toEngine, text.data(), text.size()) < 0) {
    // Later calls then do nothing.
    close(engine.toEngine);
    engine.toEngine = -1;
  }
}

void closeInput(EngineProcess& engine) {
  if (engine.toEngine >= 0) close(engine.toEngine);
  engine.toEngine = -1;
}

bool readLine(EngineProcess& engine, std::string& line, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The buffer is searched before the descriptor is checked, so complete lines are still handed
    // out after the stream has closed. A last line without a newline stays in outBuffer.
    const size_t newline = engine.outBuffer.find('\n');
    if (newline != std::string::npos) {
      line = engine.outBuffer.substr(0, newline);
      engine.outBuffer.erase(0, newline + 1);
      return true;
    }
    if (engine.fromEngine < 0) return false;
    pollfd fds[2] = {{engine.fromEngine, POLLIN, 0}, {engine.errorsFromEngine, POLLIN, 0}};
    const int ready = poll(fds, engine.errorsFromEngine >= 0 ? 2 : 1, remainingMs(deadline));
    if (ready <= 0) return false;
    if (fds[1].revents && engine.errorsFromEngine >= 0 && !drain(engine.errorsFromEngine, engine.errBuffer)) {
      close(engine.errorsFromEngine);
      engine.errorsFromEngine = -1;
    }
    if (fds[0].revents && !drain(engine.fromEngine, engine.outBuffer)) {
      close(engine.fromEngine);
      engine.fromEngine = -1;
    }
  }
}

bool readUntil(EngineProcess& engine, const std::string& prefix, std::vector<std::string>& lines, int timeoutMs) {
  // One deadline covers all the lines together. On failure, lines still holds what was read.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string line;
  while (readLine(engine, line, remainingMs(deadline))) {
    lines.push_back(line);
    if (line.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

bool silentFor(EngineProcess& engine, int ms) {
  if (!engine.outBuffer.empty()) return false;
  std::string line;
  if (readLine(engine, line, ms)) {
    // Puts the line back in front, so the next readLine returns it.
    engine.outBuffer = line + "\n" + engine.outBuffer;
    return false;
  }
  // Catches text that came without a newline. Output that ends without a word counts as silent,
  // even before the time is up.
  return engine.outBuffer.empty();
}

std::string readErrors(EngineProcess& engine, int quietMs, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (engine.errorsFromEngine >= 0 && remainingMs(deadline) > 0) {
    pollfd fd = {engine.errorsFromEngine, POLLIN, 0};
    // Each new chunk restarts the quiet period, cut to what remains: with quietMs 300 and 120 ms
    // left, it waits 120.
    if (poll(&fd, 1, std::min(quietMs, remainingMs(deadline))) <= 0) break;
    if (!drain(engine.errorsFromEngine, engine.errBuffer)) {
      close(engine.errorsFromEngine);
      engine.errorsFromEngine = -1;
    }
  }
  std::string text = engine.errBuffer;
  engine.errBuffer.clear();
  return text;
}

int waitExit(EngineProcess& engine, int timeoutMs) {
  // A repeated call returns the stored status.
  if (engine.pid < 0) return engine.exitStatus;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  for (;;) {
    // Keep the pipes drained so that the child never blocks on a full pipe.
    pollfd fds[2] = {{engine.fromEngine, POLLIN, 0}, {engine.errorsFromEngine, POLLIN, 0}};
    // Also paces the loop, as the exit is checked at least about every 20 ms. poll skips negative
    // descriptors.
    poll(fds, 2, 20);
    if (engine.fromEngine >= 0 && fds[0].revents && !drain(engine.fromEngine, engine.outBuffer)) {
      close(engine.fromEngine);
      engine.fromEngine = -1;
    }
    if (engine.errorsFromEngine >= 0 && fds[1].revents && !drain(engine.errorsFromEngine, engine.errBuffer)) {
      close(engine.errorsFromEngine);
      engine.errorsFromEngine = -1;
    }
    const int done = waitpid(engine.pid, &status, WNOHANG);
    if (done == engine.pid) break;
    // Tested after waitpid, so a child that has already ended is reported even with a timeout of
    // 0.
    if (remainingMs(deadline) == 0) {
      kill(engine.pid, SIGKILL);
      waitpid(engine.pid, &status, 0);
      closeInput(engine);
      engine.pid = -1;
      return engine.exitStatus = -1;
    }
  }
  // Collect what is left in the pipes.
  while (engine.fromEngine >= 0 && drain(engine.fromEngine, engine.outBuffer)) {}
  while (engine.errorsFromEngine >= 0 && drain(engine.errorsFromEngine, engine.errBuffer)) {}
  for (int* fd : {&engine.fromEngine, &engine.errorsFromEngine}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  closeInput(engine);
  engine.pid = -1;
  // A death by signal maps as in a shell: SIGABRT, 6, gives 134.
  return engine.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

EngineRun runEngine(const std::string& program, const std::string& input, const std::vector<std::string>& args,
                    int timeoutMs) {
  EngineProcess engine = startEngine(program, args);
  // A failed write is passed over; the status and output show how the engine ended.
  if (!input.empty() && write(engine.toEngine, input.data(), input.size()) < 0) {}
  closeInput(engine);
  const int status = waitExit(engine, timeoutMs);
  return {status, engine.outBuffer, engine.errBuffer};
}
