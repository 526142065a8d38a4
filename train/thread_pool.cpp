/*
 * Hands one job at a time to a fixed set of threads: run publishes it under the mutex with a new
 * generation number, each worker runs it unlocked, and the last to finish wakes run.
 */
#include "thread_pool.h"

ThreadPool::ThreadPool(int threads) {
  for (int i = 0; i < threads; ++i) workers.emplace_back(&ThreadPool::workerLoop, this, i);
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  jobReady.notify_all();
  for (std::thread& worker : workers) worker.join();
}

void ThreadPool::run(const std::function<void(int)>& fn) {
  std::unique_lock<std::mutex> lock(mutex);
  job = &fn;
  running = size();
  ++generation;
  jobReady.notify_all();
  jobDone.wait(lock, [this] { return running == 0; });
  job = nullptr;
}

void ThreadPool::workerLoop(int index) {
  uint64_t seen = 0;
  for (;;) {
    const std::function<void(int)>* current;
    {
      std::unique_lock<std::mutex> lock(mutex);
      // Comparing generations keeps a worker that finishes early from taking the same job twice.
      jobReady.wait(lock, [&] { return stopping || generation != seen; });
      if (stopping) return;
      seen = generation;
      current = job;
    }
    (*current)(index);
    std::lock_guard<std::mutex> lock(mutex);
    if (--running == 0) jobDone.notify_one();
  }
}
