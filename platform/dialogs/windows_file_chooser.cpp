// The system's file-open dialog (IFileOpenDialog), without an owner window, on a thread of its
// own: common dialogs need a single-threaded apartment, which a pool thread may not be.
#include <windows.h>
#include <shobjidl.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/contained.h"
#include "platform/dialogs/detail/filter_spec.h"
#include "platform/dialogs/file_chooser.h"
#include "platform/files/wide_text.h"

namespace nubrel::platform::dialogs {

namespace {

template <typename Interface>
struct Released {
  void operator()(Interface* object) const { object->Release(); }
};
template <typename Interface>
using ComPointer = std::unique_ptr<Interface, Released<Interface>>;

class Apartment {
 public:
  Apartment()
      : entered_(SUCCEEDED(
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~Apartment() {
    if (entered_) CoUninitialize();
  }
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;
  bool entered() const { return entered_; }

 private:
  bool entered_;
};

std::optional<std::string> chosen_path(IFileOpenDialog& dialog) {
  IShellItem* raw_item = nullptr;
  if (FAILED(dialog.GetResult(&raw_item))) return std::nullopt;
  ComPointer<IShellItem> item(raw_item);
  PWSTR path = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
  std::string text = files::utf8_from_wide(path);
  CoTaskMemFree(path);
  return text;
}

// None when the user cancels or no dialog can be shown.
std::optional<std::string> show_dialog(const FileFilter& filter) {
  Apartment apartment;
  if (!apartment.entered()) return std::nullopt;
  IFileOpenDialog* raw_dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&raw_dialog)))) {
    return std::nullopt;
  }
  ComPointer<IFileOpenDialog> dialog(raw_dialog);
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST);
  const std::wstring name = files::wide_from_utf8(filter.name);
  const std::wstring spec = detail::filter_spec(filter);
  const COMDLG_FILTERSPEC types[] = {{name.c_str(), spec.c_str()}};
  if (FAILED(dialog->SetFileTypes(1, types))) return std::nullopt;
  if (FAILED(dialog->Show(nullptr))) return std::nullopt;
  return chosen_path(*dialog);
}

class WindowsFileChooser final : public FileChooser {
 public:
  std::optional<std::string> choose_file(const FileFilter& filter) override {
    std::optional<std::string> chosen;
    std::thread dialog_thread([&] {
      run_contained("file chooser", [&] { chosen = show_dialog(filter); });
    });
    dialog_thread.join();
    return chosen;
  }
};

}  // namespace

namespace detail {

std::wstring filter_spec(const FileFilter& filter) {
  std::wstring spec;
  for (const auto& extension : filter.extensions) {
    if (!spec.empty()) spec += L';';
    spec += L"*." + files::wide_from_utf8(extension);
  }
  return spec;
}

}  // namespace detail

// Windows' dialog needs no main thread.
std::unique_ptr<FileChooser> make_desktop_file_chooser(PostToMain) {
  return std::make_unique<WindowsFileChooser>();
}

}  // namespace nubrel::platform::dialogs
