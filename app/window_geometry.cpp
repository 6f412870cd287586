#include "app/window_geometry.h"

#include <algorithm>
#include <array>

#include "platform/files/app_folder.h"
#include "platform/files/atomic_file.h"
#include "platform/files/regular_file.h"

namespace nubrel::app {

namespace {

constexpr std::array<std::string_view, 5> kKeys = {"x", "y", "width", "height", "maximized"};

}  // namespace

const JsonRecordTable<WindowGeometry>& json_record_table(JsonTag<WindowGeometry>) {
  static const JsonRecordTable<WindowGeometry> table(
      "WindowGeometry", WindowGeometry{},
      {json_required("x", &WindowGeometry::x), json_required("y", &WindowGeometry::y),
       json_required("width", &WindowGeometry::width), json_required("height", &WindowGeometry::height),
       json_required("maximized", &WindowGeometry::maximized)});
  return table;
}

Result<WindowGeometry> parse_window_geometry(std::string_view text) {
  NUBREL_TRY(auto parsed, parse_json_text_noting_repeats(text));
  for (const auto& key : parsed.repeated_keys) {
    if (std::find(kKeys.begin(), kKeys.end(), key) != kKeys.end()) return json_read::duplicate_field(key);
  }
  return from_json_value<WindowGeometry>(parsed.value);
}

std::string window_geometry_text(const WindowGeometry& geometry) {
  return to_json_text(geometry, Layout::indented);
}

std::vector<std::filesystem::path> window_geometry_candidates(const std::filesystem::path& app_folder) {
  std::vector<std::filesystem::path> candidates{app_folder / kWindowStateFile};
  auto legacy = platform::files::legacy_app_data_dir(app_folder);
  if (!legacy.empty()) candidates.push_back(legacy / kWindowStateFile);
  return candidates;
}

std::optional<WindowGeometry> read_window_geometry(const std::vector<std::filesystem::path>& candidates) {
  for (const auto& candidate : candidates) {
    auto bytes = platform::files::read_regular_file(candidate, kWindowStateFileLimit);
    if (!bytes) continue;
    auto geometry = parse_window_geometry(*bytes);
    if (geometry.ok()) return *geometry;
  }
  return std::nullopt;
}

Status write_window_geometry(const std::filesystem::path& app_folder, const WindowGeometry& geometry) {
  std::error_code failed;
  std::filesystem::create_directories(app_folder, failed);
  if (failed) return error(errc::config_unavailable);
  return platform::files::write_file_atomically(app_folder / kWindowStateFile,
                                                window_geometry_text(geometry));
}

}  // namespace nubrel::app
