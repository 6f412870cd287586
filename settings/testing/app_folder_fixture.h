// Points the application folder at a fresh temporary folder for one test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/testing/environment.h"
#include "base/testing/temp_folder.h"
#include "platform/files/app_folder.h"
#include "settings/preferences.h"

namespace nubrel::settings::testing {

class AppFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv(kParentVariable)) saved_data_home_ = old;
    nubrel::testing::set_environment(kParentVariable, temp_.path().string());
    std::filesystem::create_directories(app_folder());
  }
  void TearDown() override {
    if (saved_data_home_) {
      nubrel::testing::set_environment(kParentVariable, *saved_data_home_);
    } else {
      nubrel::testing::unset_environment(kParentVariable);
    }
  }

  std::filesystem::path app_folder() const { return temp_.path() / "com.nubrel.app"; }
  std::filesystem::path legacy_folder() const { return temp_.path() / "fr.torvane.nubrel"; }
  std::filesystem::path app_file(std::string_view name) const { return app_folder() / name; }

  void write_app_file(std::string_view name, std::string_view bytes) const {
    nubrel::testing::write_file(app_file(name), bytes);
  }
  void write_legacy_file(std::string_view name, std::string_view bytes) const {
    std::filesystem::create_directories(legacy_folder());
    nubrel::testing::write_file(legacy_folder() / name, bytes);
  }
  std::string app_file_text(std::string_view name) const { return nubrel::testing::read_file(app_file(name)); }

  // Every file of the application folder, by name.
  std::vector<std::string> app_file_names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(app_folder())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string indented_text(const Preferences& preferences) {
    std::string text;
    preferences_to_json_text(preferences, Layout::indented, text);
    return text;
  }

 private:
  static constexpr const char* kParentVariable = platform::files::kAppDataParentVariable;

  nubrel::testing::TempFolder temp_;
  std::optional<std::string> saved_data_home_;
};

}  // namespace nubrel::settings::testing
