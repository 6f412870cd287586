#include "platform/shell/event_name.h"

#include <gtest/gtest.h>

namespace nubrel::platform::shell {
namespace {

TEST(EventName, OnlyLettersDigitsAndFourMarks) {
  const std::pair<std::string_view, bool> cases[] = {
      {"preferences-updated", true},
      {"radio/progress", true},
      {"tauri:resize_1", true},
      {"", false},
      {"voice state", false},
      {"ptt-state;alert(1)", false},
      {"é", false},
      {"a.b", false},
  };
  for (const auto& [name, valid] : cases) EXPECT_EQ(valid_event_name(name), valid) << name;
}

}  // namespace
}  // namespace nubrel::platform::shell
