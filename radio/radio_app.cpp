#include "radio/radio_app.h"

#include "platform/files/app_folder.h"
#include "platform/process/own_process.h"

namespace nubrel::radio {

RadioApp::RadioApp(FolderResolver app_folder, std::optional<std::filesystem::path> program_folder)
    : RadioApp(std::move(app_folder), std::move(program_folder), std::make_shared<LibraryLock>()) {}

RadioApp::RadioApp(FolderResolver app_folder, std::optional<std::filesystem::path> program_folder,
                   std::shared_ptr<LibraryLock> library_lock)
    : app_folder_(std::move(app_folder)),
      program_folder_(std::move(program_folder)),
      library_lock_(std::move(library_lock)) {}

RadioApp RadioApp::of_this_process() {
  static const auto process_lock = std::make_shared<LibraryLock>();
  const auto program = platform::process::own_executable_path();
  std::optional<std::filesystem::path> program_folder;
  if (!program.empty()) program_folder = program.parent_path();
  return RadioApp([] { return platform::files::resolve_app_data_dir(); }, std::move(program_folder),
                  process_lock);
}

}  // namespace nubrel::radio
