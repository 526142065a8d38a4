// A built engine program started as a child process with pipes on its
// standard input, output and error, read with timeouts.
#pragma once

#include <string>
#include <vector>

// The first line every program prints; the version comes from the build.
#define KORVANE_BANNER "Korvane " KORVANE_VERSION " by Ombrivel"

struct EngineProcess {
  int pid = -1;
  int toEngine = -1;
  int fromEngine = -1;
  int errorsFromEngine = -1;
  int exitStatus = -1;  // once the process has been waited for
  std::string outBuffer;
  std::string errBuffer;
};

// The programs under test (both instruction sets where the machine runs both).
std::vector<std::string> enginePrograms();

// addressSpaceLimit, when non-zero, caps the child's virtual memory (bytes).
EngineProcess startEngine(const std::string& program, const std::vector<std::string>& args = {},
                          unsigned long long addressSpaceLimit = 0);
void sendLine(EngineProcess& engine, const std::string& line);
void closeInput(EngineProcess& engine);

// The next line of standard output, or false when none arrived in time or the
// output ended.
bool readLine(EngineProcess& engine, std::string& line, int timeoutMs = 30000);
// Lines up to and including the first one for which the prefix matches.
bool readUntil(EngineProcess& engine, const std::string& prefix, std::vector<std::string>& lines,
               int timeoutMs = 20000);
// Whether standard output stays silent for the given time.
bool silentFor(EngineProcess& engine, int ms);
// Standard error read so far, after waiting until it has been quiet for quietMs.
std::string readErrors(EngineProcess& engine, int quietMs = 300, int timeoutMs = 20000);
// Waits for the process to end; its exit status, or -1 after the timeout (then it is killed).
int waitExit(EngineProcess& engine, int timeoutMs = 20000);

// Runs a program with the given input to the end; all its output.
struct EngineRun {
  int status;
  std::string out;
  std::string err;
};
EngineRun runEngine(const std::string& program, const std::string& input, const std::vector<std::string>& args = {},
                    int timeoutMs = 60000);
