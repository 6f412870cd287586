// A radio context whose application folder and program folder lie in a fresh temporary folder,
// with helpers to seed and inspect the library there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/testing/temp_folder.h"
#include "radio/library_store.h"
#include "radio/radio_app.h"

namespace nubrel::radio::testing {

class TestApp {
 public:
  TestApp()
      : app_([folder = folder_ / "app"] { return Result<std::filesystem::path>(folder); },
             folder_ / "program") {}

  const RadioApp& app() const { return app_; }
  std::filesystem::path root() const { return folder_.path(); }
  std::filesystem::path app_folder() const { return folder_ / "app"; }
  std::filesystem::path radio() const { return folder_ / "app" / "radio"; }
  std::filesystem::path media() const { return radio() / kMediaFolder; }
  std::filesystem::path library_file() const { return radio() / kLibraryFile; }
  std::filesystem::path backup_file() const { return radio() / kLibraryBackupFile; }

  void seed(const RadioLibrary& library) const {
    auto saved = with_library_lock(app_.library_lock(), [&](const LibraryLock::Guard& held) {
      return save_radio_library(app_, held, library);
    });
    ASSERT_TRUE(saved.ok()) << saved.error().text();
  }

  RadioLibrary stored() const {
    auto library = load_radio_library(app_);
    EXPECT_TRUE(library.ok()) << library.error().text();
    return library.ok() ? *library : RadioLibrary{};
  }

 private:
  nubrel::testing::TempFolder folder_;
  RadioApp app_;
};

}  // namespace nubrel::radio::testing
