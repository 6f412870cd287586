// The native libraries that ship beside the program (the room client's, the noise suppressor's).
// They live in lib/nubrel/ next to the executable's bin/ folder, in an installed tree and in the
// build tree alike; builds with test hooks also look in their own build tree, where test programs
// in other folders find them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/libraries/dynamic_library.h"

namespace nubrel::platform::libraries {

// One attempt to load a library, as diagnostics reports it.
struct LibraryLoad {
  std::string name;  // the file's name, "liblivekit_ffi.so" or "livekit_ffi.dll"
  std::string path;
  bool loaded = false;
  std::string error;  // the loader's text, empty when loaded
};

// The folder above the executable's: the installed tree's prefix, or the build tree. Empty when the
// system cannot tell where the executable is.
std::filesystem::path program_prefix();

// Where the library `name` ("livekit_ffi", whose file library_file_name names) is looked for, in
// order.
std::vector<std::filesystem::path> private_library_candidates(std::string_view name);

// Whether the program does without the library: an optional one that is not there is no news.
enum class Need { required, optional };

// Any thread. Loads the library `name` from the first candidate that opens and keeps it for the life of the process, so
// every later call (and a package update of the files on disk) gets the same code. Each failed
// candidate is recorded and written to standard error, but for an optional library's absent
// files; null when none opens, and the callers name their own failure.
const DynamicLibrary* open_private_library(std::string_view name, Need need = Need::required);

// Every attempt so far, in order, for the diagnostics snapshot.
std::vector<LibraryLoad> private_library_loads();

}  // namespace nubrel::platform::libraries
