#include "platform/input/device_links.h"

#include <set>

namespace nubrel::platform::input {

std::optional<std::string> by_id_link(const std::string& node,
                                      const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code failed;
  auto target = fs::canonical(node, failed);
  if (failed) return std::nullopt;
  std::set<fs::path> links;
  for (fs::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed)) {
    std::error_code unreadable;
    if (!it->is_symlink(unreadable)) continue;
    auto points_to = fs::canonical(it->path(), unreadable);
    if (!unreadable && points_to == target) links.insert(it->path());
  }
  if (links.empty()) return std::nullopt;
  return links.begin()->string();
}

}  // namespace nubrel::platform::input
