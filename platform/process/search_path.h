// Our own lookup of a program on the executable search path, so that what starts is always an
// absolute path that the caller can see.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace nubrel::platform::process {

// The first folder of PATH (the system's default path when PATH is unset) holding an executable
// regular file of this bare name. Empty and relative entries are skipped: they would make the
// program found depend on the working folder.
std::optional<std::filesystem::path> find_on_search_path(std::string_view name);

}  // namespace nubrel::platform::process
