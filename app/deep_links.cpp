#include "app/deep_links.h"

#include <algorithm>
#include <cctype>

#include "base/json.h"
#include "base/unicode_text.h"

namespace nubrel::app {

namespace {

bool has_our_scheme(std::string_view text) {
  auto colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  auto scheme = text.substr(0, colon);
  return std::equal(scheme.begin(), scheme.end(), std::string_view(kDeepLinkScheme).begin(),
                    std::string_view(kDeepLinkScheme).end(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Arguments are whatever bytes the starting process was given; links travel as JSON text.
std::vector<std::string> links_among(const std::vector<std::string>& args) {
  std::vector<std::string> links;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (has_our_scheme(args[i])) links.push_back(replace_invalid_utf8(args[i]));
  }
  return links;
}

}  // namespace

std::vector<std::string> DeepLinks::startup_urls() const { return links_among(startup_args_); }

void DeepLinks::handle_arguments(const std::vector<std::string>& args) const {
  auto links = links_among(args);
  if (links.empty() || !listener_) return;
  listener_(Json(links).dump());
}

bool is_auth_complete_link(std::string_view url) { return url == kAuthCompleteLink; }

void focus_main_window(AppHandle& app) {
  if (!app.has_window(kMainWindow)) return;
  (void)app.unminimize(kMainWindow);
  (void)app.show(kMainWindow);
  (void)app.focus(kMainWindow);
}

void register_deep_link_handler(DeepLinks& links, AppHandle& app) {
  links.listen([&app](std::string_view payload) { on_deep_link_open(app, payload); });
  auto urls = links.startup_urls();
  if (std::any_of(urls.begin(), urls.end(), is_auth_complete_link)) focus_main_window(app);
}

void on_deep_link_open(AppHandle& app, std::string_view payload_json) {
  auto payload = parse_json_text(payload_json);
  if (!payload.ok() || !payload->is_array()) return;
  for (const auto& url : *payload) {
    if (!url.is_string()) return;
  }
  for (const auto& url : *payload) {
    if (is_auth_complete_link(url.get_ref<const std::string&>())) {
      focus_main_window(app);
      return;
    }
  }
}

void on_second_instance(const DeepLinks* links, AppHandle& app, const std::vector<std::string>& args) {
  if (links != nullptr) links->handle_arguments(args);
  if (args.size() < 2) focus_main_window(app);
}

}  // namespace nubrel::app
