#include "platform/dialogs/file_chooser.h"

namespace nubrel::platform::dialogs {

namespace {

class DesktopFileChooser final : public FileChooser {
 public:
  explicit DesktopFileChooser(PostToMain post_to_main) : post_to_main_(std::move(post_to_main)) {}

  std::optional<std::string> choose_file(const FileFilter& filter) override {
    auto choice = choose_with_portal(filter);
    if (choice.outcome == Choice::Outcome::unavailable) choice = choose_with_gtk(filter, post_to_main_);
    if (choice.outcome != Choice::Outcome::chosen) return std::nullopt;
    return std::move(choice.path);
  }

 private:
  PostToMain post_to_main_;
};

}  // namespace

std::unique_ptr<FileChooser> make_desktop_file_chooser(PostToMain post_to_main) {
  return std::make_unique<DesktopFileChooser>(std::move(post_to_main));
}

}  // namespace nubrel::platform::dialogs
