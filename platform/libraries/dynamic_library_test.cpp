#include "platform/libraries/dynamic_library.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "base/testing/temp_folder.h"

namespace nubrel::platform::libraries {
namespace {

using nubrel::testing::TempFolder;

// The test libraries' folder, beside this program's and on no search path.
std::filesystem::path test_libraries() {
#ifdef _WIN32
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::filesystem::path program(std::wstring(path, length));
#else
  const auto program = std::filesystem::read_symlink("/proc/self/exe");
#endif
  return program.parent_path() / "test-libraries";
}

TEST(DynamicLibrary, FindsItsFunctionsAndTheLibraryItNeedsBesideIt) {
  auto library = DynamicLibrary::load(test_libraries() / library_file_name("nubrel_answer"));
  ASSERT_TRUE(library.ok()) << library.error().text();
  const auto answer = library->function<int (*)()>("nubrel_answer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(library->function<int (*)()>("nubrel_no_such_function"), nullptr);

  DynamicLibrary moved = std::move(*library);
  EXPECT_EQ(moved.function<int (*)()>("nubrel_answer"), answer);
}

TEST(DynamicLibrary, WhatDoesNotLoadFailsWithTheLoadersTextNamingTheFile) {
  TempFolder folder;
  const auto text = folder / library_file_name("nubrel_text");
  nubrel::testing::write_file(text, "no library at all");
  for (const auto& path : {folder / library_file_name("nubrel_missing"), text}) {
    auto library = DynamicLibrary::load(path);
    ASSERT_FALSE(library.ok()) << path;
    EXPECT_NE(library.error().text().find(path.filename().string()), std::string::npos)
        << library.error().text();
  }
}

}  // namespace
}  // namespace nubrel::platform::libraries
