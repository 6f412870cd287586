// The update package: a ZIP archive holding the new executable under its own file name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace nubrel::service {

inline constexpr char kUpdateExecutableName[] = "nubrel";

// The executable's bytes. Fails with "invalid_package" for anything but a readable archive
// holding that one entry within a sane size.
Result<std::vector<std::uint8_t>> extract_update_executable(std::span<const std::uint8_t> package);

// Writes the new executable beside `target` and renames it over `target`, so a crash leaves the
// old or the new file, never half of one; the running process keeps its own image. Fails with
// "install_failed".
Status replace_executable(const std::filesystem::path& target, std::span<const std::uint8_t> executable);

}  // namespace nubrel::service
