#include "base/contained.h"

#include <cstdio>

namespace nubrel {

void report_escaped(std::string_view where, std::exception_ptr failure) noexcept {
  const char* what = "an unknown exception";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  std::fprintf(stderr, "%.*s failed: %s\n", static_cast<int>(where.size()), where.data(), what);
  std::fflush(stderr);
}

}  // namespace nubrel
