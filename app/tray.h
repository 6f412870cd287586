// The tray icon's menu: "show" brings the main window back, "quit" ends the program.
#pragma once

#include <string>
#include <string_view>

#include "app/app_handle.h"

namespace nubrel::app {

inline constexpr char kTrayTooltip[] = "NUBREL";

TrayMenu tray_menu(const std::string& language);

void on_tray_menu_event(AppHandle& app, std::string_view item);

}  // namespace nubrel::app
