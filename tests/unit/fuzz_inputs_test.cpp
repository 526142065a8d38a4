// The fuzz targets run over their seed corpus and over every input a fuzzer
// found failing (tests/fuzz/regressions): a fault that comes back aborts here
// or shows under the sanitizer build, without a fuzzer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_targets.h"
#include "search/tt.h"
#include "support/syzygy_support.h"
#include "support/test_support.h"

namespace {

// Every file of corpus/target and regressions/target, by name.
std::vector<std::filesystem::path> inputsOf(const std::string& target) {
  std::vector<std::filesystem::path> files;
  for (const char* kind : {"corpus", "regressions"}) {
    const std::filesystem::path dir = std::filesystem::path(KORVANE_FUZZ_DIR) / kind / target;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<uint8_t> bytesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs fn on every input of target with the output it prints kept out of
// the log; fn is given the input's file name too.
template <typename Fn>
void runInputs(const std::string& target, Fn fn) {
  const std::vector<std::filesystem::path> files = inputsOf(target);
  ASSERT_FALSE(files.empty());
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.string());
    const std::vector<uint8_t> bytes = bytesOf(file);
    testing::internal::CaptureStderr();
    capturedOutput([&] { fn(file.filename().string(), bytes.data(), bytes.size()); });
    testing::internal::GetCapturedStderr();
  }
}

}  // namespace

TEST(FuzzInputs, CommandLoop) {
  runInputs("command_loop", [](const std::string&, const uint8_t* data, size_t size) {
    runCommandLoopInput(engineState(), data, size);
  });
  // The target works with a small table; the other tests expect the start-up size.
  ttResize(16);
}

TEST(FuzzInputs, FenAndMoveText) {
  runInputs("fen",
            [](const std::string&, const uint8_t* data, size_t size) { runFenInput(engineState(), data, size); });
}

// A seed that is a whole real table must be read, or the target would fuzz
// nothing past the file headers (a DTZ seed needs the real WDL file).
TEST(FuzzInputs, TablebaseFiles) {
  const bool realTables = std::filesystem::is_directory(syzygyDir());
  runInputs("tablebase", [&](const std::string& name, const uint8_t* data, size_t size) {
    const int answered = runTablebaseInput(engineState(), data, size, syzygyDir());
    const bool wholeSeed = name.find("-rtb") != std::string::npos && name.find("-first-") == std::string::npos;
    if (wholeSeed && realTables) {
      EXPECT_GT(answered, 0);
    }
  });
}
