// A child's handles change hands alike on every system; what releasing them does is the system's.
#include <utility>

#include "platform/process/child_process.h"

namespace nubrel::platform::process {

Child::Child(int pid, bool group, files::FileHandle exit_watch, files::FileHandle output,
             files::FileHandle error)
    : pid_(pid),
      group_(group),
      exit_watch_(std::move(exit_watch)),
      output_(std::move(output)),
      error_(std::move(error)) {}

Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      group_(other.group_),
      exit_watch_(std::move(other.exit_watch_)),
      job_(std::move(other.job_)),
      output_(std::move(other.output_)),
      error_(std::move(other.error_)),
      status_(std::exchange(other.status_, std::nullopt)) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    release();
    pid_ = std::exchange(other.pid_, -1);
    group_ = other.group_;
    exit_watch_ = std::move(other.exit_watch_);
    job_ = std::move(other.job_);
    output_ = std::move(other.output_);
    error_ = std::move(other.error_);
    status_ = std::exchange(other.status_, std::nullopt);
  }
  return *this;
}

Child::~Child() { release(); }

}  // namespace nubrel::platform::process
