// What the shell needs to build one window with its web view.
#pragma once

#include <optional>
#include <string>

namespace nubrel::platform::shell {

struct WindowOptions {
  std::string label;
  std::string url;  // relative to the app origin: "index.html?overlay=1"
  std::string title;
  int width = 800;
  int height = 600;
  std::optional<int> min_width;
  std::optional<int> min_height;
  bool visible = true;
  bool focus = true;
  bool decorations = true;
  bool transparent = false;
  bool shadow = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool resizable = true;
};

// One answer of the app scheme.
struct SchemeResponse {
  std::string body;
  std::string content_type;
  std::optional<std::string> content_security_policy;
};

}  // namespace nubrel::platform::shell
