#include "platform/libraries/dynamic_library.h"

#include <windows.h>

#include <utility>

#include "platform/files/wide_text.h"

namespace nubrel::platform::libraries {

namespace {

HMODULE module_of(void* handle) { return static_cast<HMODULE>(handle); }

// The system's text for `code`, after the file's name as dlerror gives it on Linux.
std::string load_failure(const std::filesystem::path& path, DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring reason = length ? std::wstring(text, length) : L"error " + std::to_wstring(code);
  LocalFree(text);
  while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' ||
                             reason.back() == L' ' || reason.back() == L'.')) {
    reason.pop_back();
  }
  return files::utf8_from_wide(path.native() + L": " + reason);
}

}  // namespace

std::string library_file_name(std::string_view name) { return std::string(name) + ".dll"; }

Result<DynamicLibrary> DynamicLibrary::load(const std::filesystem::path& path) {
  // Searching the library's own folder takes an absolute path.
  std::error_code unresolved;
  const auto absolute = std::filesystem::absolute(path, unresolved);
  HMODULE module = LoadLibraryExW(unresolved ? path.c_str() : absolute.c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR |
                                      LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (module == nullptr) return error(load_failure(path, GetLastError()));
  return DynamicLibrary(module);
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    if (handle_) FreeLibrary(module_of(handle_));
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

DynamicLibrary::~DynamicLibrary() {
  if (handle_) FreeLibrary(module_of(handle_));
}

void* DynamicLibrary::symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(module_of(handle_), name));
}

}  // namespace nubrel::platform::libraries
