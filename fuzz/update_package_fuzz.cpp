#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz/fuzz_check.h"
#include "platform/install/tree_archive.h"

namespace {

// One folder for the whole run, removed when the run ends.
struct Scratch {
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nubrel-fuzz.XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) std::abort();
    path = made;
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch run;
  const std::filesystem::path& scratch = run.path;
  const auto folder = scratch / "tree";
  std::filesystem::create_directory(folder);
  auto unpacked = nubrel::platform::install::unpack_tree_archive(std::span(data, size), folder);
  if (!unpacked.ok()) {
    NUBREL_FUZZ_CHECK(unpacked.error() == nubrel::errc::invalid_package ||
                      unpacked.error() == nubrel::errc::install_failed);
  } else {
    NUBREL_FUZZ_CHECK(std::filesystem::is_regular_file(folder / nubrel::platform::install::kTreeProgram));
  }
  // Nothing lands outside the folder it was given.
  for (const auto& entry : std::filesystem::directory_iterator(scratch)) NUBREL_FUZZ_CHECK(entry.path() == folder);
  std::filesystem::remove_all(folder);
  return 0;
}
