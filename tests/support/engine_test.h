// A test fixture around one started program: the banner read, quit and a
// clean exit checked at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_process.h"

class EngineTest : public ::testing::TestWithParam<std::string> {
 protected:
  EngineProcess engine;
  void SetUp() override {
    engine = startEngine(GetParam());
    // Generous: a sanitizer build on a busy machine can take seconds to start.
    std::string banner;
    ASSERT_TRUE(readLine(engine, banner, 60000));
  }
  void TearDown() override {
    sendLine(engine, "quit");
    EXPECT_EQ(waitExit(engine), 0);
  }
  // The lines up to and including the next bestmove.
  std::vector<std::string> untilBestmove(int timeoutMs = 30000) {
    std::vector<std::string> lines;
    EXPECT_TRUE(readUntil(engine, "bestmove", lines, timeoutMs)) << "no bestmove";
    return lines;
  }
};
