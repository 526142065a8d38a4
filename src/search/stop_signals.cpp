#include "search/stop_signals.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

std::atomic<bool> searchStopped{true};
std::atomic<bool> abortSearch{true};
std::atomic<bool> pondering{false};
std::atomic<bool> stopReceived{false};

namespace {
std::mutex waitLock;
std::condition_variable waitSignal;

bool released(bool infinite) { return stopReceived || (!infinite && !pondering); }
}  // namespace

void waitForRelease(bool infinite) {
  std::unique_lock<std::mutex> lock(waitLock);
  // The timeout only bounds the cost of a wake-up lost between a flag's store
  // and its notification; normally the notification ends the wait at once.
  while (!released(infinite)) waitSignal.wait_for(lock, std::chrono::milliseconds(50));
}

void waitForStopFor(int64_t milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  std::unique_lock<std::mutex> lock(waitLock);
  while (!stopReceived && std::chrono::steady_clock::now() < deadline)
    waitSignal.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
}

void notifySearchWaiters() {
  { std::lock_guard<std::mutex> lock(waitLock); }
  waitSignal.notify_all();
}
