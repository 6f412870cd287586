#include "ui/app_config.h"

#include <gtest/gtest.h>

#include "base/build_info.h"

namespace nubrel::ui {
namespace {

TEST(AppConfig, TwoWindowsMainFirstWithTheirSettings) {
  auto config = app_config("https://api.example.org/base", "", "key", false);
  ASSERT_EQ(config.windows.size(), 2u);
  const auto& main = config.windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.url, "index.html");
  EXPECT_EQ(main.title, "NUBREL");
  EXPECT_EQ(main.width, 1280);
  EXPECT_EQ(main.height, 850);
  EXPECT_EQ(main.min_width, 720);
  EXPECT_EQ(main.min_height, 540);
  EXPECT_TRUE(main.visible && main.focus && !main.decorations && !main.transparent);
  EXPECT_FALSE(main.always_on_top || main.skip_taskbar);

  const auto& overlay = config.windows[1];
  EXPECT_EQ(overlay.label, "overlay");
  EXPECT_EQ(overlay.url, "index.html?overlay=1");
  EXPECT_EQ(overlay.title, "NUBREL Overlay");
  EXPECT_EQ(overlay.width, 380);
  EXPECT_EQ(overlay.height, 260);
  EXPECT_FALSE(overlay.min_width || overlay.min_height);
  EXPECT_FALSE(overlay.visible || overlay.focus || overlay.decorations || overlay.shadow);
  EXPECT_TRUE(overlay.transparent && overlay.always_on_top && overlay.skip_taskbar &&
              overlay.resizable);
}

TEST(AppConfig, PolicyAllowsOnlyTheOwnOriginTheAvatarHostAndTheService) {
  auto config = app_config("https://api.example.org:8443/v1?x=1", "", "", false);
  EXPECT_EQ(config.content_security_policy,
            "default-src 'self'; img-src 'self' data: https://cdn.discordapp.com "
            "https://api.example.org:8443; style-src 'self' 'unsafe-inline'; connect-src 'self'; "
            "script-src 'self'");
  EXPECT_EQ(config.updater.endpoints,
            std::vector<std::string>{"https://api.example.org:8443/updates/stable/{{target}}/"
                                     "{{arch}}/{{current_version}}"});
  EXPECT_EQ(config.deep_link_schemes, std::vector<std::string>{"nubrel"});
  EXPECT_EQ(config.identifier, "com.nubrel.app");
  EXPECT_EQ(config.version, "0.5.5");

  const std::string elsewhere = "https://updates.example.org/nubrel/{{target}}/{{arch}}/{{current_version}}";
  EXPECT_EQ(app_config("https://api.example.org", elsewhere, "", false).updater.endpoints,
            std::vector<std::string>{elsewhere});
}

TEST(AppConfig, PackageInformationNamesTheProductItsVersionAndItsPackage) {
  const PackageInfo package = package_info();
  EXPECT_EQ(package.name, "NUBREL");
  EXPECT_EQ(std::to_string(package.version.major) + "." + std::to_string(package.version.minor) + "." +
                std::to_string(package.version.patch),
            kVersion);
  EXPECT_EQ(package.authors, "");
  EXPECT_EQ(package.description, "");
  EXPECT_EQ(package.package_name, "nubrel-desktop");
}

// The application icon: a square with rounded corners, so its corner is clear and its middle is not.
TEST(AppConfig, WindowIconIsTheApplicationIconIn256PixelsOfRgba) {
  const WindowIcon icon = default_window_icon();
  ASSERT_EQ(icon.width, 256);
  ASSERT_EQ(icon.height, 256);
  ASSERT_EQ(icon.rgba.size(), 262144u);
  const auto alpha = [&](int x, int y) { return icon.rgba[static_cast<std::size_t>((y * 256 + x) * 4 + 3)]; };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(255, 255), 0);
  EXPECT_EQ(alpha(128, 200), 255);
}

TEST(AppConfig, OriginOfAUrl) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"https://127.0.0.1:8443", "https://127.0.0.1:8443"},
      {"https://host/path/x", "https://host"},
      {"https://host?q", "https://host"},
      {"https://host#f", "https://host"},
  };
  for (const auto& [url, origin] : cases) EXPECT_EQ(origin_of(url), origin) << url;
}

}  // namespace
}  // namespace nubrel::ui
