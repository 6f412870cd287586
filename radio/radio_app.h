// What the radio needs of the running application: the application folder, resolved afresh on
// every call; the program's own folder, where tools may ship beside it; and the one library
// lock of the process. Copies share the lock, so every blocking task may hold its own copy.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "base/result.h"
#include "radio/library_lock.h"

namespace nubrel::radio {

class RadioApp {
 public:
  using FolderResolver = std::function<Result<std::filesystem::path>()>;

  // A context of its own, with its own lock: for tests, which point it at a temporary folder.
  RadioApp(FolderResolver app_folder, std::optional<std::filesystem::path> program_folder);

  // The application folder of platform/files/app_folder.h, the folder of this executable, and
  // the lock that every context of the process made here shares.
  static RadioApp of_this_process();

  Result<std::filesystem::path> app_folder() const { return app_folder_(); }
  const std::optional<std::filesystem::path>& program_folder() const { return program_folder_; }
  LibraryLock& library_lock() const { return *library_lock_; }

 private:
  RadioApp(FolderResolver app_folder, std::optional<std::filesystem::path> program_folder,
           std::shared_ptr<LibraryLock> library_lock);

  FolderResolver app_folder_;
  std::optional<std::filesystem::path> program_folder_;
  std::shared_ptr<LibraryLock> library_lock_;
};

}  // namespace nubrel::radio
