#include "base/runtime.h"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <algorithm>
#include <string>
#include <thread>

#include "base/contained.h"

namespace nubrel {
namespace {

std::size_t per_processor(std::size_t wanted) {
  if (wanted > 0) return wanted;
  return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

}  // namespace

Runtime::Runtime(std::size_t workers, std::size_t blocking_threads)
    : tasks_(per_processor(workers)), blocking_(per_processor(blocking_threads)) {}

Runtime::~Runtime() { stop(); }

Runtime::Executor Runtime::task_executor() { return boost::asio::make_strand(tasks_); }

void Runtime::stop() {
  tasks_.stop();
  blocking_.stop();
  tasks_.join();
  blocking_.join();
}

void Runtime::report(std::string_view name, std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const boost::system::system_error& e) {
    if (e.code() == boost::asio::error::operation_aborted) return;
  } catch (...) {
  }
  report_escaped("task " + std::string(name), failure);
}

}  // namespace nubrel
