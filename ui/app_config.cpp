#include "ui/app_config.h"

#include "base/build_info.h"
#include "base/page_names.h"

#include <charconv>

namespace nubrel::ui {

std::string origin_of(std::string_view url) {
  size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::string(url);
  size_t path = url.find_first_of("/?#", scheme_end + 3);
  return std::string(url.substr(0, path));
}

platform::shell::WindowOptions overlay_window_options() {
  platform::shell::WindowOptions overlay;
  overlay.label = kOverlayWindow;
  overlay.url = "index.html?overlay=1";
  overlay.title = "NUBREL Overlay";
  overlay.width = 380;
  overlay.height = 260;
  overlay.visible = false;
  overlay.focus = false;
  overlay.decorations = false;
  overlay.transparent = true;
  overlay.shadow = false;
  overlay.always_on_top = true;
  overlay.skip_taskbar = true;
  return overlay;
}

UpdaterSettings updater_settings(std::string_view api_base_url, std::string_view update_endpoint,
                                 std::string_view update_pubkey) {
  std::string endpoint(update_endpoint);
  if (endpoint.empty()) endpoint = origin_of(api_base_url) + "/updates/stable/{{target}}/{{arch}}/{{current_version}}";
  return UpdaterSettings{{endpoint}, std::string(update_pubkey)};
}

UpdaterSettings built_in_updater_settings(std::string_view api_base_url) {
  return updater_settings(api_base_url, NUBREL_UPDATE_ENDPOINT, NUBREL_UPDATE_PUBKEY);
}

AppConfig app_config(std::string_view api_base_url, std::string_view update_endpoint, std::string_view update_pubkey,
                     bool devtools) {
  AppConfig config;
  config.product_name = "NUBREL";
  config.version = kVersion;
  config.identifier = kAppIdentifier;

  platform::shell::WindowOptions main;
  main.label = kMainWindow;
  main.url = "index.html";
  main.title = "NUBREL";
  main.width = 1280;
  main.height = 850;
  main.min_width = 720;
  main.min_height = 540;
  main.decorations = false;

  config.windows = {main, overlay_window_options()};

  // The page talks to the native side through the bridge only, so no ipc sources; images come
  // from the page itself, data URLs, the avatar host and the service (organisation logos).
  std::string service = origin_of(api_base_url);
  config.content_security_policy =
      "default-src 'self'; img-src 'self' data: " + std::string(kAvatarHost) + " " + service +
      "; style-src 'self' 'unsafe-inline'; connect-src 'self'; "
      "script-src 'self'";
  config.deep_link_schemes = {"nubrel"};
  config.updater = updater_settings(api_base_url, update_endpoint, update_pubkey);
  config.devtools = devtools;
  return config;
}

namespace {

// "MAJOR.MINOR.PATCH"; a part that is missing or not a number reads 0.
SemanticVersion parse_version(std::string_view text) {
  SemanticVersion version;
  for (unsigned* part : {&version.major, &version.minor, &version.patch}) {
    auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), *part);
    if (failed != std::errc()) break;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (!text.starts_with('.')) break;
    text.remove_prefix(1);
  }
  return version;
}

}  // namespace

PackageInfo package_info() {
  return PackageInfo{"NUBREL", parse_version(kVersion), "", "", NUBREL_PACKAGE_NAME};
}

AppContext app_context(const AssetStoreData& assets) {
  return AppContext{app_config(NUBREL_API_URL, NUBREL_UPDATE_ENDPOINT, NUBREL_UPDATE_PUBKEY, NUBREL_DEVTOOLS),
                    AssetStore(assets), package_info(), default_window_icon()};
}

}  // namespace nubrel::ui
