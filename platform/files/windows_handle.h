// The Windows handle inside a FileHandle, for the Windows forms of the adapters.
#pragma once

#include <windows.h>

#include "platform/files/file_handle.h"

namespace nubrel::platform::files {

inline HANDLE windows_handle(const FileHandle& file) { return reinterpret_cast<HANDLE>(file.native()); }

}  // namespace nubrel::platform::files
