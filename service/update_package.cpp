#include "service/update_package.h"

#include <string>
#include <vector>

#include "platform/files/atomic_file.h"

namespace nubrel::service {

namespace fs = std::filesystem;

namespace {

// An ar archive whose first member is "debian-binary".
bool is_debian_package(std::span<const std::uint8_t> package) {
  constexpr std::string_view kStart = "!<arch>\ndebian-binary";
  return package.size() > kStart.size() &&
         std::string_view(reinterpret_cast<const char*>(package.data()), kStart.size()) == kStart;
}

// A version from the service names a file: anything but letters, digits and ".+~-" becomes "_".
std::string file_name_for(std::string_view version) {
  std::string name = "nubrel_";
  for (char c : version) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                       c == '+' || c == '~' || c == '-';
    name += plain ? c : '_';
  }
  return name + ".deb";
}

}  // namespace

Result<fs::path> keep_debian_package(const fs::path& folder, std::string_view version,
                                     std::span<const std::uint8_t> package) {
  if (!is_debian_package(package)) return error(errc::invalid_package);
  std::error_code failed;
  fs::create_directories(folder, failed);
  if (failed) return error(errc::install_failed);
  const fs::path target = folder / file_name_for(version);
  std::vector<fs::path> earlier;
  for (const auto& entry : fs::directory_iterator(folder, failed)) {
    if (entry.path() != target) earlier.push_back(entry.path());
  }
  for (const auto& path : earlier) platform::files::remove_file_quietly(path);
  const std::string_view bytes(reinterpret_cast<const char*>(package.data()), package.size());
  if (!platform::files::write_file_atomically(target, bytes).ok()) {
    return error(errc::install_failed);
  }
  return target;
}

}  // namespace nubrel::service
