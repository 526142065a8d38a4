// korvane: runs korvane-avx2 where the processor has every instruction that
// program needs, and korvane-generic otherwise, from the directory this
// program lies in. The program it runs gets the same arguments and standard
// streams, and its exit status is this one's: nothing is added to either.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "chooser/cpu_features.h"

namespace {

std::string ownDirectory(const char* argv0) {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string self = n > 0 ? std::string(path, size_t(n)) : std::string(argv0);
  const size_t slash = self.rfind('/');
  return slash == std::string::npos ? "." : self.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  (void)argc;
  const char* name = runsAvx2Program(detectCpuFeatures()) ? "korvane-avx2" : "korvane-generic";
  const std::string program = ownDirectory(argv[0]) + "/" + name;
  execv(program.c_str(), argv);
  std::fprintf(stderr, "korvane: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
  return 127;
}
