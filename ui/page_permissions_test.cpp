#include "ui/page_permissions.h"

#include <gtest/gtest.h>

namespace nubrel::ui {
namespace {

TEST(PagePermissions, AdmitsOwnCommandsAndTheBuiltinsThePageUses) {
  struct Case {
    std::string_view name;
    std::string_view window;
    bool local;
    bool admitted;
  };
  const Case cases[] = {
      {"ptt", "main", true, true},
      {"overlay_snapshot", "overlay", true, true},
      {"check_update", "main", true, true},
      {"no_such_command", "main", true, true},  // the dispatcher answers it
      {"ptt", "main", false, false},
      {"ptt", "other", true, false},
      {"plugin:window|close", "overlay", true, true},
      {"plugin:window|start_resize_dragging", "overlay", true, true},
      {"plugin:event|listen", "main", true, true},
      {"plugin:window|close", "other", true, false},
      {"plugin:window|close", "main", false, false},
      {"plugin:window|set_position", "main", true, false},
      {"plugin:window|set_position", "overlay", true, false},
      {"plugin:window|maximize", "main", true, false},
      {"plugin:window|unmaximize", "main", true, false},
      {"plugin:updater|check", "main", true, false},
      {"plugin:deep-link|get_current", "overlay", true, false},
      {"plugin:opener|open_path", "main", true, false},
      {"plugin:opener|open_url", "main", true, false},
      {"plugin:window|CLOSE", "main", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(authorize_page_command(c.name, {c.window, c.local}), c.admitted)
        << c.name << " from " << c.window;
  }
}

TEST(PagePermissions, TheGrantTableIsSortedAndHoldsOnlyBuiltins) {
  auto granted = granted_builtin_commands();
  EXPECT_TRUE(std::is_sorted(granted.begin(), granted.end()));
  for (auto name : granted) EXPECT_TRUE(name.starts_with(kBuiltinPrefix)) << name;
}

TEST(PagePermissions, OpenerTakesWebMailAndTelephoneAddressesOnly) {
  const std::pair<std::string_view, bool> cases[] = {
      {"https://example.org/a", true},   {"http://example.org", true},
      {"mailto:a@example.org", true},    {"tel:+331234", true},
      {"file:///etc/passwd", false},     {"javascript:alert(1)", false},
      {"nubrel://auth/complete", false}, {"httpx://x", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(opener_allows(url), allowed) << url;
}

}  // namespace
}  // namespace nubrel::ui
