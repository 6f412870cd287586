// The main window's saved geometry: the content of "window.json".
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_record.h"

namespace nubrel::app {

inline constexpr char kWindowStateFile[] = "window.json";
// Far more than five numbers need, so a file that does not fit is no geometry.
inline constexpr std::size_t kWindowStateFileLimit = 4096;

struct WindowGeometry {
  std::int32_t x = 0;  // outer frame, physical pixels
  std::int32_t y = 0;
  std::uint32_t width = 0;  // inner area, physical pixels
  std::uint32_t height = 0;
  bool maximized = false;
  friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

const JsonRecordTable<WindowGeometry>& json_record_table(JsonTag<WindowGeometry>);

// Strict: the whole text is one geometry, every key present and none of them twice.
Result<WindowGeometry> parse_window_geometry(std::string_view text);

// Indented, the five keys in field order, no line break at the end.
std::string window_geometry_text(const WindowGeometry& geometry);

// "window.json" in the folder, then in the legacy folder beside it (when it has a parent).
std::vector<std::filesystem::path> window_geometry_candidates(const std::filesystem::path& app_folder);

// The first candidate that is a regular file, small enough, and parses; nothing is logged.
std::optional<WindowGeometry> read_window_geometry(const std::vector<std::filesystem::path>& candidates);

// Creates the folder when needed and replaces "window.json" through a temporary file. Fails with
// "config_unavailable".
Status write_window_geometry(const std::filesystem::path& app_folder, const WindowGeometry& geometry);

}  // namespace nubrel::app
