// Where the tablebase tests find the Syzygy files, and small helpers for
// building table directories of their own.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tablebase/tablebase.h"

// The environment variable KORVANE_SYZYGY_DIR, else the build's directory.
inline std::string syzygyDir() {
  const char* fromEnvironment = std::getenv("KORVANE_SYZYGY_DIR");
  return fromEnvironment && *fromEnvironment ? fromEnvironment : KORVANE_SYZYGY_DIR;
}

inline bool syzygyTableExists(const std::string& file) {
  struct stat info;
  return ::stat((syzygyDir() + "/" + file).c_str(), &info) == 0;
}

#define SKIP_WITHOUT_SYZYGY()                                                                      \
  do {                                                                                             \
    if (!std::filesystem::is_directory(syzygyDir()))                                               \
      GTEST_SKIP() << "no Syzygy tables in " << syzygyDir() << " (set KORVANE_SYZYGY_DIR to run)"; \
  } while (0)

#define SKIP_WITHOUT_TABLE(file)                                                                 \
  do {                                                                                           \
    SKIP_WITHOUT_SYZYGY();                                                                       \
    if (!syzygyTableExists(file)) GTEST_SKIP() << "table " << file << " not in " << syzygyDir(); \
  } while (0)

// A fresh empty directory under the system's temporary directory, removed
// with everything in it when the value goes out of scope.
struct ScratchDir {
  std::filesystem::path path;
  explicit ScratchDir(const std::string& tag) {
    path = std::filesystem::temp_directory_path() /
           ("korvane-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string str() const { return path.string(); }
  // A symbolic link to a file of the real table directory.
  void linkTable(const std::string& file) const {
    std::filesystem::create_symlink(std::filesystem::path(syzygyDir()) / file, path / file);
  }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
};

// What standard output received while fn ran.
template <typename Fn>
std::string capturedOutput(Fn fn) {
  testing::internal::CaptureStdout();
  fn();
  return testing::internal::GetCapturedStdout();
}

// Tablebase tests change the one global registry: each leaves it empty.
class TablebaseTest : public testing::Test {
 protected:
  void TearDown() override {
    capturedOutput([] { loadTablebases(""); });
  }
  // Loads path; the "Found N tablebases." line it printed.
  static std::string load(const std::string& path) {
    return capturedOutput([&] { loadTablebases(path); });
  }
};
