// A fixed set of worker threads that run one job at a time: run(fn) calls
// fn(index) once on each worker, index 0 .. size() - 1, and returns when all
// calls have returned.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ThreadPool {
 public:
  explicit ThreadPool(int threads);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  int size() const { return int(workers.size()); }
  void run(const std::function<void(int)>& fn);

 private:
  void workerLoop(int index);

  std::vector<std::thread> workers;
  std::mutex mutex;
  std::condition_variable jobReady;
  std::condition_variable jobDone;
  const std::function<void(int)>* job = nullptr;
  uint64_t generation = 0;
  int running = 0;
  bool stopping = false;
};
