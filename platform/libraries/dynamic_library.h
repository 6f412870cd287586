// Native libraries loaded at run time by path, their functions found by name.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace nubrel::platform::libraries {

// The file of the library `name` ("livekit_ffi"): "liblivekit_ffi.so" on Linux,
// "livekit_ffi.dll" on Windows.
std::string library_file_name(std::string_view name);

class DynamicLibrary {
 public:
  // Binds every symbol at once and shares none with other libraries; on Windows the libraries
  // it needs are looked for in its own folder first. Fails with the loader's own text, which
  // names the file.
  static Result<DynamicLibrary> load(const std::filesystem::path& path);

  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  // Unloads the library: no function found in it may be called after.
  ~DynamicLibrary();

  // The named function, or null when the library has none of that name.
  template <class Function>
  Function function(const char* name) const {
    return reinterpret_cast<Function>(symbol(name));
  }

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}
  void* symbol(const char* name) const;

  void* handle_ = nullptr;
};

}  // namespace nubrel::platform::libraries
