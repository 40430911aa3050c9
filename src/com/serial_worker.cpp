/*
 * Runs posted tasks on one jthread that starts with the first post. `post` appends under the mutex
 * and wakes the thread, and `run` pops the tasks one at a time and calls each with the lock
 * released.
 */
#include "com/serial_worker.hpp"

namespace orvana::com {

SerialWorker::~SerialWorker() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  wake_.notify_all();
  thread_.join();
}

void SerialWorker::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
  }
  wake_.notify_one();
}

void SerialWorker::run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, stop, [this] { return !tasks_.empty(); });
    // The stop-aware wait returns false only when a stop is requested and the queue is empty, so
    // tasks still queued at destruction run first.
    if (tasks_.empty()) return;  // stop requested and nothing left
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    // Running the task unlocked lets `post` add tasks while it runs.
    task();
    lock.lock();
  }
}

}  // namespace orvana::com
