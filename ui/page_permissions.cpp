#include "ui/page_permissions.h"

#include "base/page_names.h"

#include <algorithm>
#include <array>

namespace nubrel::ui {

namespace {

constexpr std::array<std::string_view, 10> kGranted = {
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:window|close",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_maximized",
    "plugin:window|minimize",
    "plugin:window|scale_factor",
    "plugin:window|start_dragging",
    "plugin:window|start_resize_dragging",
    "plugin:window|toggle_maximize",
};

constexpr std::array<std::string_view, 4> kOpenerSchemes = {"mailto:", "tel:", "http://",
                                                            "https://"};

}  // namespace

std::span<const std::string_view> granted_builtin_commands() { return kGranted; }

bool authorize_page_command(std::string_view name, const PageCaller& caller) {
  if (!caller.local_origin) return false;
  if (std::find(kPageWindows.begin(), kPageWindows.end(), caller.window_label) ==
      kPageWindows.end()) {
    return false;
  }
  if (!name.starts_with(kBuiltinPrefix)) return true;
  return std::binary_search(kGranted.begin(), kGranted.end(), name);
}

bool opener_allows(std::string_view url) {
  return std::any_of(kOpenerSchemes.begin(), kOpenerSchemes.end(),
                     [&](std::string_view scheme) { return url.starts_with(scheme); });
}

}  // namespace nubrel::ui
