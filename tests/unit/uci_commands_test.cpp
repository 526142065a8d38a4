/*
 * Sends setoption lines through the command reader and handler, then checks both the printed reply
 * and the engine globals they change. These globals outlast a single test, so the fixture sets
 * them back after each one. A separate test parses the option table in the README and compares it
 * row by row with the declared options, so a changed default, range or order fails until both
 * agree.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "eval/evaluate.h"
#include "search/search.h"
#include "search/tt.h"
#include "support/test_support.h"
#include "tablebase/tablebase.h"
#include "uci/command_loop.h"
#include "uci/commands.h"
#include "uci/options.h"

namespace {

class SetOption : public ::testing::Test {
 protected:
  // Runs even after a failed assertion, so later tests do not inherit a tiny hash or extra
  // threads. Move Overhead needs no line of its own because it writes the same bufferTime as
  // BufferTime.
  void TearDown() override {
    run("setoption name Threads value 1");
    run("setoption name Hash value 16");
    run("setoption name MultiPV value 1");
    run("setoption name BufferTime value 300");
    run("setoption name SyzygyProbeDepth value 1");
    run("setoption name SyzygyProbeLimit value 6");
    run("setoption name Syzygy50MoveRule value true");
    // Assigned directly, without a command; 100 is the value left for later tests.
    scaleMaterial = scaleKingSafety = 100;
  }
  // Returns what the handler printed. The line must be read into the state first, since
  // setoptionCommand receives only that state. Capture starts after the reading, and has to end
  // before another call may start it again.
  std::string run(const std::string& line) {
    UciState& state = engineState();
    readCommandLine(state, line);
    testing::internal::CaptureStdout();
    setoptionCommand(state);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(SetOption, ValuesAreClampedIntoRange) {
  struct Case {
    const char* line;
    // A function rather than a value, because the global must be read after the command has run.
    // The lambdas capture nothing, which lets them convert to this plain pointer.
    int64_t (*read)();
    int64_t expected;
  } cases[] = {
      {"setoption name Threads value 0", [] { return int64_t(threadCount); }, 1},
      {"setoption name Threads value 500", [] { return int64_t(threadCount); }, 128},
      {"setoption name Threads value 3", [] { return int64_t(threadDataList.size()); }, 3},
      {"setoption name Hash value 0", [] { return int64_t(transpositionTable.bucketCount); }, 1 << 15},
      {"SETOPTION NAME HASH VALUE 3", [] { return int64_t(transpositionTable.bucketCount); }, 1 << 16},
      {"setoption name MultiPV value 300", [] { return int64_t(multiPV); }, 256},
      {"setoption name BufferTime value -5", [] { return int64_t(engineState().bufferTime); }, 0},
      {"setoption name BufferTime value 9000", [] { return int64_t(engineState().bufferTime); }, 5000},
      {"setoption name Move Overhead value 40", [] { return int64_t(engineState().bufferTime); }, 40},
      {"setoption name move overhead value 9000", [] { return int64_t(engineState().bufferTime); }, 5000},
      {"setoption name SyzygyProbeDepth value 0", [] { return int64_t(syzygyProbeDepth); }, 1},
      {"setoption name SyzygyProbeDepth value 9", [] { return int64_t(syzygyProbeDepth); }, 9},
      {"setoption name SyzygyProbeLimit value 7", [] { return int64_t(syzygyProbeLimit); }, 6},
      {"setoption name SyzygyProbeLimit value 0", [] { return int64_t(syzygyProbeLimit); }, 0},
      {"setoption name Syzygy50MoveRule value false", [] { return int64_t(syzygy50MoveRule); }, 0},
      {"setoption name ScaleMaterial value 600", [] { return int64_t(scaleMaterial); }, 500},
      {"setoption name ScaleKingSafety value -1", [] { return int64_t(scaleKingSafety); }, 0},
  };
  for (const Case& c : cases) {
    // An empty reply shows that clamping is silent: Threads 500 becomes 128 without a message.
    EXPECT_EQ(run(c.line), "") << c.line;
    EXPECT_EQ(c.read(), c.expected) << c.line;
  }
}

TEST_F(SetOption, ErrorsAndRefusals) {
  // A complete line with an unknown name gets this message; without a value, as with Foo below,
  // the format error comes first.
  EXPECT_EQ(run("setoption name Colour value 1"), "info string Invalid option.\n");
  EXPECT_EQ(run("setoption name Hash valeur 1"), "info string Invalid option format.\n");
  EXPECT_EQ(run("setoption nom Hash value 1 x"), "info string Invalid option format.\n");
  EXPECT_EQ(run("setoption name Ponder value true"), "");
  // Every line too short to set anything says so, and changes nothing.
  const int32_t buffer = engineState().bufferTime;
  for (const char* line : {"setoption", "setoption name", "setoption name Hash", "setoption Hash 32",
                           "setoption name Foo", "setoption name BufferTime value", "setoption value 5",
                           "setoption name value 5", "setoption BufferTime value 5"})
    EXPECT_EQ(run(line), "info string Invalid option format.\n") << line;
  EXPECT_EQ(engineState().bufferTime, buffer);
  // A button takes no value, so this line is accepted although it is as short as the refused
  // "setoption name Hash".
  EXPECT_EQ(run("setoption name Clear Hash"), "");
  const int before = threadCount;
  // Text that is no number is refused and leaves the setting alone, unlike a number out of range,
  // which is clamped.
  EXPECT_EQ(run("setoption name Threads value many"), "info string Option Threads needs a number.\n");
  EXPECT_EQ(threadCount, before);
}

// The README's option table says what the declarations say: names, types,
// defaults and ranges, in the order of the uci reply.
TEST(Options, ReadmeTableMatchesTheDeclarations) {
  std::ifstream readme(KORVANE_README);
  ASSERT_TRUE(readme) << KORVANE_README;
  std::vector<std::vector<std::string>> rows;
  bool inTable = false;
  for (std::string line; std::getline(readme, line);) {
    if (line == "### Options")
      inTable = true;
    else if (inTable && line.rfind("| ", 0) == 0) {
      std::vector<std::string> cells;
      // Dropping the leading bar keeps the first cell from being empty: "| a | b |" splits into a
      // and b.
      std::stringstream cellText(line.substr(1));
      for (std::string cell; std::getline(cellText, cell, '|');) {
        const size_t first = cell.find_first_not_of(" `"), last = cell.find_last_not_of(" `");
        // A cell of only spaces or backticks becomes an empty string, which is what options
        // without a default or range are compared with.
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
      }
      // Leaves out the heading row and the dashed rule below it.
      if (cells[0] != "option" && cells[0].find("---") == std::string::npos) rows.push_back(cells);
    } else if (inTable && !rows.empty()) {
      // Lines between the heading and the table are passed over while no row is stored; after
      // that, the first line outside the table ends the reading.
      break;
    }
  }
  const std::vector<UciOption>& options = uciOptions();
  // Stops the test on a mismatch, since the loop below indexes rows by option number.
  ASSERT_EQ(rows.size(), options.size());
  // Indexed by the numeric value of OptionType, so the order here must follow that enum.
  const char* const typeNames[] = {"spin", "check", "string", "button"};
  for (size_t i = 0; i < options.size(); ++i) {
    const UciOption& option = options[i];
    const std::vector<std::string>& row = rows[i];
    ASSERT_GE(row.size(), 4u);
    EXPECT_EQ(row[0], option.name);
    EXPECT_EQ(row[1], typeNames[int(option.type)]) << option.name;
    // The range stays empty for all but spin options, and a button leaves the default empty too.
    std::string defaultText, range;
    if (option.type == OptionType::SPIN) {
      defaultText = std::to_string(option.defaultValue);
      range = std::to_string(option.min) + ".." + std::to_string(option.max);
    } else if (option.type == OptionType::CHECK) {
      defaultText = option.defaultValue ? "true" : "false";
    } else if (option.type == OptionType::STRING) {
      defaultText = option.defaultText;
    }
    EXPECT_EQ(row[2], defaultText) << option.name;
    EXPECT_EQ(row[3], range) << option.name;
  }
}

}  // namespace
