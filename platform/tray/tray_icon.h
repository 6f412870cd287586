// The tray icon with its menu, over the desktop's status-notifier indicators. Nothing GTK-typed
// crosses this header.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace nubrel::platform::tray {

struct MenuItem {
  std::string id;
  std::string label;
};

// A themed icon's name and a folder that holds NAME.png, for a program whose icon is not (yet) in
// the desktop's theme.
struct TrayImage {
  std::string icon_name;
  std::string folder;
};

// Main thread, while the desktop shell's event loop runs. The icon lives as long as the process;
// `on_item` gets the id of each chosen item. Without a status-notifier host the icon is simply
// not shown. Fails with "tray_unavailable".
Status create_tray_icon(std::string_view app_id, std::string_view title, const TrayImage& image,
                        const std::vector<MenuItem>& items, std::function<void(std::string_view item)> on_item);

}  // namespace nubrel::platform::tray
