// The pattern list of the Windows file dialog for a FileFilter ("*.mp3;*.m4a"): its matching
// ignores letter case already.
#pragma once

#include <string>

#include "platform/dialogs/file_chooser.h"

namespace nubrel::platform::dialogs::detail {

std::wstring filter_spec(const FileFilter& filter);

}  // namespace nubrel::platform::dialogs::detail
