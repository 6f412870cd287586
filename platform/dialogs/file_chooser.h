// The system's file-open dialog for one existing file: the desktop portal's file chooser over
// the session bus, else GTK's own chooser, shown on the main thread; on Windows the system's
// file dialog. Without an owner window.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nubrel::platform::dialogs {

// One named filter; each extension becomes a pattern that matches "*.ext" in any letter case, and
// no entry matches every file.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // Blocks until the user has chosen; never call it on the main thread. The chosen file's full
  // path, bytes that are no UTF-8 replaced by U+FFFD; none when the user cancels or no dialog
  // can be shown, which are not told apart.
  virtual std::optional<std::string> choose_file(const FileFilter& filter) = 0;
};

// Runs a function on the main thread, from any thread.
using PostToMain = std::function<void(std::function<void()>)>;

std::unique_ptr<FileChooser> make_desktop_file_chooser(PostToMain post_to_main);

// Each of Linux's ways on its own. `unavailable`: no portal with a file chooser answers on the
// session bus, or GTK has no display; the desktop chooser then tries the next way.
struct Choice {
  enum class Outcome { chosen, cancelled, unavailable };
  Outcome outcome = Outcome::unavailable;
  std::string path;
};
Choice choose_with_portal(const FileFilter& filter);
Choice choose_with_gtk(const FileFilter& filter, const PostToMain& post_to_main);

}  // namespace nubrel::platform::dialogs
