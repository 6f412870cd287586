// Which commands the page may call: the program's own commands from its own page in its two
// windows, and exactly the built-in commands the page uses.
#pragma once

#include <span>
#include <string_view>

namespace nubrel::ui {

struct PageCaller {
  std::string_view window_label;
  bool local_origin;  // the page was loaded from the app origin
};

inline constexpr std::string_view kBuiltinPrefix = "plugin:";

std::span<const std::string_view> granted_builtin_commands();

bool authorize_page_command(std::string_view name, const PageCaller& caller);

// The system handler gets only web, mail and telephone addresses.
bool opener_allows(std::string_view url);

}  // namespace nubrel::ui
