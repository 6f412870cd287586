#include "platform/libraries/private_library.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <fstream>

namespace nubrel::platform::libraries {
namespace {

// This test program, as the system names it, and the file it gives a library's name.
#ifdef _WIN32
std::filesystem::path this_program() {
  wchar_t path[MAX_PATH];
  return std::filesystem::path(std::wstring(path, GetModuleFileNameW(nullptr, path, MAX_PATH)));
}
constexpr char kExampleFile[] = "example.dll";
constexpr char kMissingFile[] = "nubrel-never-shipped.dll";
#else
std::filesystem::path this_program() { return std::filesystem::read_symlink("/proc/self/exe"); }
constexpr char kExampleFile[] = "libexample.so";
constexpr char kMissingFile[] = "libnubrel-never-shipped.so";
#endif

TEST(PrivateLibrary, IsLookedForBesideTheExecutableFirst) {
  const auto candidates = private_library_candidates("example");
  ASSERT_FALSE(candidates.empty());
  const auto program = this_program();
  EXPECT_EQ(candidates.front(), program.parent_path().parent_path() / "lib" / "nubrel" / kExampleFile);
}

TEST(PrivateLibrary, AMissingLibraryIsNamedOnceWithTheLoadersReason) {
  constexpr char kMissing[] = "nubrel-never-shipped";
  EXPECT_EQ(open_private_library(kMissing), nullptr);
  EXPECT_EQ(open_private_library(kMissing), nullptr);

  const auto loads = private_library_loads();
  const auto tried = std::count_if(loads.begin(), loads.end(), [&](const LibraryLoad& load) { return load.name == kMissingFile; });
  EXPECT_EQ(static_cast<std::size_t>(tried), private_library_candidates(kMissing).size()) << "each place tried once";
  for (const auto& load : loads) {
    if (load.name != kMissingFile) continue;
    EXPECT_FALSE(load.loaded);
    EXPECT_NE(load.error.find(kMissingFile), std::string::npos) << load.error;
  }
}

// An optional library (the SIMD noise suppressor, built only where cargo is) being absent is no
// news; a file that is there and will not load is, and so is every miss of a required one.
TEST(PrivateLibrary, StandardErrorNamesEveryMissButAnOptionalLibrarysAbsence) {
  struct Case {
    const char* name;
    Need need;
    bool broken_file;
    bool named;
  };
  const Case cases[] = {
      {"nubrel-required-absent", Need::required, false, true},
      {"nubrel-optional-absent", Need::optional, false, false},
      {"nubrel-optional-broken", Need::optional, true, true},
  };
  for (const auto& c : cases) {
    const auto file = private_library_candidates(c.name).front();
    if (c.broken_file) {
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file) << "not a library";
    }
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(open_private_library(c.name, c.need), nullptr) << c.name;
    const auto written = ::testing::internal::GetCapturedStderr();
    if (c.broken_file) {
      std::filesystem::remove(file);
      std::error_code not_empty;  // folders that hold something else stay
      std::filesystem::remove(file.parent_path(), not_empty);
      std::filesystem::remove(file.parent_path().parent_path(), not_empty);
    }
    EXPECT_EQ(written.find("cannot load") != std::string::npos, c.named) << c.name << ": " << written;

    const auto loads = private_library_loads();
    const auto file_name = library_file_name(c.name);
    EXPECT_TRUE(std::any_of(loads.begin(), loads.end(), [&](const LibraryLoad& load) { return load.name == file_name; }))
        << c.name << " is still in the diagnostics";
  }
}

}  // namespace
}  // namespace nubrel::platform::libraries
