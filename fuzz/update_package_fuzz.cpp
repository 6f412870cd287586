#include "fuzz/fuzz_check.h"
#include "service/update_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto executable = nubrel::service::extract_update_executable(std::span(data, size));
  if (!executable.ok()) {
    NUBREL_FUZZ_CHECK(executable.error() == nubrel::errc::invalid_package);
    return 0;
  }
  NUBREL_FUZZ_CHECK(!executable->empty());
  return 0;
}
