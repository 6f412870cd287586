// The application configuration compiled into the program, and the context built from it once at
// start.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/window_options.h"
#include "ui/asset_store.h"
#include "ui/window_icon.h"

namespace nubrel::ui {

inline constexpr char kAppScheme[] = "nubrel-app";
inline constexpr char kAppHost[] = "localhost";
inline constexpr char kAvatarHost[] = "https://cdn.discordapp.com";

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<platform::shell::WindowOptions> windows;  // in creation order: "main", then "overlay"
  std::string content_security_policy;
  std::vector<std::string> deep_link_schemes;
  UpdaterSettings updater;
  bool devtools = false;
};

// The update endpoint and key: `update_endpoint`, or when it is empty the service's own,
// "/updates/stable/{{target}}/{{arch}}/{{current_version}}" on the host of `api_base_url`.
UpdaterSettings updater_settings(std::string_view api_base_url, std::string_view update_endpoint,
                                 std::string_view update_pubkey);

// The same with this build's settings, for a service elsewhere than the built-in one.
UpdaterSettings built_in_updater_settings(std::string_view api_base_url);

// scheme://host[:port] of an absolute URL, without path, query or fragment.
std::string origin_of(std::string_view url);

// The overlay window as configured; also what it is built from again when it is gone.
platform::shell::WindowOptions overlay_window_options();

// `api_base_url`, `update_endpoint` and `update_pubkey` are build settings; an empty endpoint is
// the service's own, "/updates/stable/{{target}}/{{arch}}/{{current_version}}" on its host.
AppConfig app_config(std::string_view api_base_url, std::string_view update_endpoint, std::string_view update_pubkey,
                     bool devtools);

struct SemanticVersion {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned patch = 0;
};

// What the desktop shell and the installer say about the program.
struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;  // also the Debian package's name
};

PackageInfo package_info();

struct AppContext {
  AppConfig config;
  AssetStore assets;
  PackageInfo package;
  WindowIcon icon;
};

AppContext app_context(const AssetStoreData& assets);

}  // namespace nubrel::ui
