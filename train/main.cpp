// korvane-train: trains a network for the engine from training records on
// the processor's threads. Run without arguments for the options.
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dataset.h"
#include "network.h"
#include "nnue/network_file.h"
#include "thread_pool.h"
#include "trainer.h"

namespace {

const char* const USAGE =
    "usage: korvane-train --data FILE [FILE ...] --out NET.kvnn [options]\n"
    "  --hidden H          hidden units per side: 256 (default), 512 or 1024\n"
    "  --buckets B         output buckets by piece count: 1 (default) or 8\n"
    "  --epochs E          passes over the training data (default 10)\n"
    "  --lr X              AdamW learning rate (default 0.001); x0.3 from 75% of the epochs, x0.09 from 90%\n"
    "  --wdl L             share of the game result in the target (default 0)\n"
    "  --batch N           positions per step (default 16384)\n"
    "  --threads N         threads (default: all the processor has)\n"
    "  --val-share S       share of the records kept for validation (default 0.01)\n"
    "  --seed S            seed of the shuffle and of the first weights (default 1)\n"
    "  --checkpoint-dir D  where each epoch's checkpoint and network go (default: beside --out)\n"
    "  --resume CKPT       continue from a checkpoint (its width, buckets and seed)\n";

// The settings of one run, filled by parseOptions and not changed afterwards. The initial values
// are the defaults that USAGE states, so the two have to be changed together.
struct Options {
  std::vector<std::string> data;
  std::string out;
  int hidden = 256;
  int buckets = 1;
  int epochs = 10;
  double lr = 0.001;
  double wdl = 0.0;
  int batch = 16384;
  // 0 stands for not given, which --threads itself does not accept; parseOptions replaces it with
  // the processor's count.
  int threads = 0;
  double valShare = 0.01;
  uint64_t seed = 1;
  // These tell an explicit value from a default. On --resume, main compares just the explicit ones
  // with the checkpoint, so a 512-wide checkpoint resumes without --hidden although the default
  // here is 256.
  bool seedGiven = false, hiddenGiven = false, bucketsGiven = false;
  std::string checkpointDir;
  std::string resume;
};

// Ends the process with status 1. Being noreturn, it lets callers go on as if the tested condition
// held, without a return of their own.
[[noreturn]] void refuse(const std::string& message) {
  std::fprintf(stderr, "korvane-train: %s\n", message.c_str());
  std::exit(1);
}

// True if the whole text is one finite number. strtod also accepts "inf" and "nan" and turns 1e999
// into infinity, and isfinite refuses all three; "0.5x" fails because end stops at the x.
bool parseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0' && std::isfinite(value);
}

bool parseInteger(const std::string& text, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0';
}

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    // Takes the argument after the option and moves i past it, so the loop does not read it as an
    // option. Each call consumes one argument, so integer and real call it once and keep the text
    // for their message.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) refuse(name + " needs a value");
      return argv[++i];
    };
    auto integer = [&](long long low, long long high) {
      const std::string text = value();
      long long number;
      if (!parseInteger(text, number) || number < low || number > high)
        refuse(name + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not '" +
               text + "'");
      return number;
    };
    auto real = [&](double low, double high) {
      const std::string text = value();
      double number;
      if (!parseNumber(text, number) || number < low || number > high)
        refuse(name + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) + ", not '" + text +
               "'");
      return number;
    };
    // Takes arguments up to the next one that begins with "--", so a shell's expanded wildcard
    // works. A second --data adds to the list, whereas a repeated single-value option replaces the
    // earlier value.
    if (name == "--data") {
      while (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) options.data.push_back(argv[++i]);
      if (options.data.empty()) refuse("--data needs at least one file");
    } else if (name == "--out") {
      options.out = value();
    } else if (name == "--hidden") {
      // The wide range here just keeps the cast to int in bounds; isSupportedHidden then makes the
      // real choice, so 300 parses but is refused.
      options.hidden = int(integer(1, 1 << 20));
      options.hiddenGiven = true;
      if (!isSupportedHidden(options.hidden)) refuse("--hidden takes 256, 512 or 1024");
    } else if (name == "--buckets") {
      options.buckets = int(integer(1, 8));
      options.bucketsGiven = true;
      if (!isSupportedBuckets(options.buckets)) refuse("--buckets takes 1 or 8");
    } else if (name == "--epochs") {
      options.epochs = int(integer(1, 100000));
    } else if (name == "--lr") {
      options.lr = real(1e-9, 1.0);
    } else if (name == "--wdl") {
      options.wdl = real(0.0, 1.0);
    } else if (name == "--batch") {
      options.batch = int(integer(1, 1 << 24));
    } else if (name == "--threads") {
      options.threads = int(integer(1, 1024));
    } else if (name == "--val-share") {
      options.valShare = real(0.0, 0.5);
    } else if (name == "--seed") {
      options.seed = uint64_t(integer(0, INT64_MAX));
      options.seedGiven = true;
    } else if (name == "--checkpoint-dir") {
      options.checkpointDir = value();
    } else if (name == "--resume") {
      options.resume = value();
    } else {
      std::fputs(USAGE, stderr);
      refuse("unknown option '" + name + "'");
    }
  }
  if (options.data.empty() || options.out.empty()) {
    std::fputs(USAGE, stderr);
    refuse(options.data.empty() ? "no --data given" : "no --out given");
  }
  // hardware_concurrency may return 0 when the count is unknown, hence the minimum of 1.
  if (options.threads == 0) options.threads = int(std::max(1u, std::thread::hardware_concurrency()));
  return options;
}

// The learning rate of an epoch (0-based): lr, x0.3 from 75% of the run, x0.09 from 90%.
double epochRate(const Options& options, int epoch) {
  // The later limit has to be tested first, since an epoch past 90% is also past 75%. With 10
  // epochs, 0 to 7 run at lr, 8 (at least 7.5) at x0.3 and 9 (at least 9) at x0.09.
  if (epoch >= 0.9 * options.epochs) return options.lr * 0.09;
  if (epoch >= 0.75 * options.epochs) return options.lr * 0.3;
  return options.lr;
}

// Quantises first, so the file holds the rounded integers and not the floats; training continues
// from the floats in the checkpoint. A failed write ends the run.
void writeNetwork(const FloatNetwork& network, const std::string& path) {
  std::string error;
  if (!writeNetworkFile(quantiseNetwork(network), path, error)) refuse(error);
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parseOptions(argc, argv);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point started = Clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };

  // Holds all that a later --resume needs: network, optimiser state, seed and epochs done. Either
  // branch below must fill it before training.
  Checkpoint checkpoint;
  if (!options.resume.empty()) {
    std::string error;
    if (!readCheckpoint(options.resume, checkpoint, error)) refuse(error);
    if ((options.hiddenGiven && options.hidden != checkpoint.network.hidden) ||
        (options.bucketsGiven && options.buckets != checkpoint.network.buckets))
      refuse("--hidden and --buckets must match the checkpoint's (" + std::to_string(checkpoint.network.hidden) + ", " +
             std::to_string(checkpoint.network.buckets) + ")");
    if (options.seedGiven && options.seed != checkpoint.seed) refuse("--seed must match the checkpoint's");
    // --epochs counts the whole run, not the epochs to add: a checkpoint with 4 done and --epochs
    // 10 trains 6 more. This also guarantees that the loop below runs at least once.
    if (int(checkpoint.epochsDone) >= options.epochs)
      refuse("the checkpoint has done " + std::to_string(checkpoint.epochsDone) + " epochs of " +
             std::to_string(options.epochs));
  } else {
    checkpoint.network = makeNetwork(options.hidden, options.buckets, options.seed);
    checkpoint.state = makeOptimiserState(checkpoint.network);
    checkpoint.seed = options.seed;
  }
  // A reference, not a copy: trainEpoch's updates have to reach the checkpoint written after each
  // epoch.
  FloatNetwork& network = checkpoint.network;

  LoadedData data;
  std::string error;
  if (!loadRecords(options.data, data, error)) refuse(error);
  if (data.skipped) std::printf("skipped %zu unreadable records\n", data.skipped);
  std::vector<TrainingRecord>& records = data.records;
  // One shuffle by the seed fixes the validation records for the whole run.
  shuffleRecords(records.data(), records.data() + records.size(), checkpoint.seed);
  // The first records after the shuffle are for validation, the rest for training. 1000 records at
  // 0.01 give 10 and 990; 40 give 0.4, rounded to no validation at all. A single record at 0.5
  // rounds to 1, leaves nothing to train on and is refused below.
  const size_t validation = size_t(std::llround(double(records.size()) * options.valShare));
  const size_t training = records.size() - validation;
  if (training == 0) refuse("no training records in the data");
  TrainingRecord* trainRecords = records.data() + validation;
  std::printf("%zu training and %zu validation records; hidden %d, buckets %d, %d threads\n", training, validation,
              network.hidden, network.buckets, options.threads);

  namespace fs = std::filesystem;
  const fs::path outPath(options.out);
  const fs::path checkpointDir =
      options.checkpointDir.empty() ? outPath.parent_path() : fs::path(options.checkpointDir);
  // A bare file name in --out has an empty parent path; the epoch files then go to the current
  // directory and there is nothing to create.
  if (!checkpointDir.empty()) {
    std::error_code code;
    fs::create_directories(checkpointDir, code);
    if (code) refuse("cannot create the checkpoint directory " + checkpointDir.string());
  }

  ThreadPool pool(options.threads);
  Workspace workspace;
  TrainSettings settings;
  settings.wdl = float(options.wdl);
  settings.batch = options.batch;
  for (int epoch = int(checkpoint.epochsDone); epoch < options.epochs; ++epoch) {
    // Reorders the training part alone, so validation records cannot slip into it. The + 1 keeps
    // epoch 0 from reusing the seed of the split above.
    shuffleRecords(trainRecords, trainRecords + training, checkpoint.seed + uint64_t(epoch) + 1);
    const double rate = epochRate(options, epoch);
    const Clock::time_point epochStart = Clock::now();
    const double trainLoss =
        trainEpoch(network, checkpoint.state, trainRecords, training, settings, float(rate), pool, workspace);
    // Covers trainEpoch alone, so the printed pos/s leaves out the shuffle and the validation
    // pass.
    const double seconds = std::chrono::duration<double>(Clock::now() - epochStart).count();
    // Must be set before writeCheckpoint: the stored count is the 0-based epoch at which a resumed
    // run starts. With the old value it would train this epoch again.
    checkpoint.epochsDone = uint32_t(epoch + 1);
    std::string validationText = "-";
    if (validation) {
      char text[32];
      std::snprintf(text, sizeof text, "%.6f", meanLoss(network, records.data(), validation, settings.wdl, pool));
      validationText = text;
    }
    std::printf("epoch %d/%d  lr %.6g  train loss %.6f  validation loss %s  %.0f pos/s  elapsed %.1f s\n", epoch + 1,
                options.epochs, rate, trainLoss, validationText.c_str(), double(training) / seconds, elapsed());
    std::fflush(stdout);
    // Epochs are numbered from 1 in names, as in the printed line: --out nets/a.kvnn gives
    // a-epoch1.ckpt and a-epoch1.kvnn.
    const std::string stem = outPath.stem().string() + "-epoch" + std::to_string(epoch + 1);
    if (!writeCheckpoint(checkpoint, (checkpointDir / (stem + ".ckpt")).string(), error)) refuse(error);
    writeNetwork(network, (checkpointDir / (stem + ".kvnn")).string());
  }
  // The same parameters as the last epoch's network, under the name the user asked for.
  writeNetwork(network, options.out);
  std::printf("wrote %s (%zu bytes)\n", options.out.c_str(),
              networkFileSize(uint32_t(network.hidden), uint32_t(network.buckets)));
  return 0;
}
