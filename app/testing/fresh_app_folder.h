// A fresh application folder for the program a test starts: while this lives, XDG_DATA_HOME
// points into a temporary folder, so nothing an earlier test saved (window size, preferences)
// reaches this one whatever the order the tests run in.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "base/testing/temp_folder.h"

namespace nubrel::app::testing {

class FreshAppFolder {
 public:
  FreshAppFolder() {
    if (const char* value = std::getenv("XDG_DATA_HOME")) previous_ = value;
    setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
  }
  FreshAppFolder(const FreshAppFolder&) = delete;
  FreshAppFolder& operator=(const FreshAppFolder&) = delete;
  // Tests of one process that run after this one must not start in a removed folder.
  ~FreshAppFolder() {
    if (previous_) {
      setenv("XDG_DATA_HOME", previous_->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }

  // The program's own folder inside it, which the program creates when it first saves.
  std::filesystem::path path() const { return data_ / "com.nubrel.app"; }

 private:
  nubrel::testing::TempFolder data_;
  std::optional<std::string> previous_;
};

}  // namespace nubrel::app::testing
