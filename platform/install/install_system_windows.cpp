#include <windows.h>

#include <string>

#include "platform/install/detail/install_system.h"
#include "platform/install/install_location.h"

namespace nubrel::platform::install {

namespace detail {

// A folder's access rules are not worth reading: a file made there and gone at once tells.
bool folder_writable(const std::filesystem::path& folder) {
  const std::wstring probe =
      (folder / (L"nubrel-write-probe-" + std::to_wstring(GetCurrentProcessId()))).native();
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

std::optional<std::filesystem::path> system_package_prefix() { return std::nullopt; }

}  // namespace detail

// The machine's own processor, also under emulation, named as update endpoints name it.
std::string processor_architecture() {
  SYSTEM_INFO system{};
  GetNativeSystemInfo(&system);
  switch (system.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64:
      return "x86_64";
    case PROCESSOR_ARCHITECTURE_ARM64:
      return "aarch64";
    case PROCESSOR_ARCHITECTURE_INTEL:
      return "i686";
    default:
      return "unknown";
  }
}

}  // namespace nubrel::platform::install
