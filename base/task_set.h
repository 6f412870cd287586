// Tasks that nobody awaits but that must not outlive their owner: kept until they end, and
// cancelled together when the owner stops or goes. Any thread may add or cancel.
#pragma once

#include <algorithm>
#include <mutex>
#include <vector>

#include "base/task_handle.h"

namespace nubrel {

class TaskSet {
 public:
  TaskSet() = default;
  TaskSet(const TaskSet&) = delete;
  TaskSet& operator=(const TaskSet&) = delete;
  ~TaskSet() { cancel_all(); }

  // Drops the tasks that have ended meanwhile.
  void add(TaskHandle task) {
    std::lock_guard lock(mutex_);
    std::erase_if(tasks_, [](const TaskHandle& held) { return held.ended(); });
    tasks_.push_back(std::move(task));
  }

  void cancel_all() {
    std::vector<TaskHandle> cancelled;
    {
      std::lock_guard lock(mutex_);
      cancelled.swap(tasks_);
    }
    for (const auto& task : cancelled) task.cancel();
  }

 private:
  std::mutex mutex_;
  std::vector<TaskHandle> tasks_;
};

}  // namespace nubrel
