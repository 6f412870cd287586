// The edge of a GTK callback or a thread body, which no exception may cross: one that gets there
// is named on standard error and goes no further.
#pragma once

#include <exception>
#include <string_view>
#include <utility>

namespace nubrel {

// Writes "<where> failed: <what>" to standard error.
void report_escaped(std::string_view where, std::exception_ptr failure) noexcept;

// Runs `work`; false when an exception had to be stopped here.
template <class Work>
bool run_contained(std::string_view where, Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
    return true;
  } catch (...) {
    report_escaped(where, std::current_exception());
    return false;
  }
}

}  // namespace nubrel
