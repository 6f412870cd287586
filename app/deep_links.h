// The sign-in deep link and second starts: both only ever bring the main window forward.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_handle.h"

namespace nubrel::app {

inline constexpr char kDeepLinkScheme[] = "nubrel";
inline constexpr char kAuthCompleteLink[] = "nubrel://auth/complete";

// Recognises links of our scheme among command-line arguments and announces them to its
// listener as a JSON array of URL texts.
class DeepLinks {
 public:
  using Listener = std::function<void(std::string_view payload_json)>;

  explicit DeepLinks(std::vector<std::string> startup_args) : startup_args_(std::move(startup_args)) {}

  void listen(Listener listener) { listener_ = std::move(listener); }
  // The links this process was started with (the program path first in the arguments).
  std::vector<std::string> startup_urls() const;
  // Announces the links among a second start's arguments, when there is any.
  void handle_arguments(const std::vector<std::string>& args) const;

 private:
  std::vector<std::string> startup_args_;
  Listener listener_;
};

// Exactly the 22 bytes, no slash, query or fragment after them.
bool is_auth_complete_link(std::string_view url);

// Unminimise, show, focus; each failure ignored.
void focus_main_window(AppHandle& app);

void register_deep_link_handler(DeepLinks& links, AppHandle& app);
void on_deep_link_open(AppHandle& app, std::string_view payload_json);
void on_second_instance(const DeepLinks* links, AppHandle& app, const std::vector<std::string>& args);

}  // namespace nubrel::app
