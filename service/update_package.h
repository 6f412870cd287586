// A verified Debian package, kept where the system's installer reads it after this program ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "base/result.h"

namespace nubrel::service {

// Writes `package` as `folder`/nubrel_<version>.deb, in place of the packages kept before, and
// gives its path. Fails with "invalid_package" (not a Debian package: the other kind is never
// handed to the installer) or "install_failed".
Result<std::filesystem::path> keep_debian_package(const std::filesystem::path& folder, std::string_view version,
                                                  std::span<const std::uint8_t> package);

}  // namespace nubrel::service
