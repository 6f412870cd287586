#include "platform/input/mouse_buttons.h"

#include <gtest/gtest.h>

#include <vector>

namespace nubrel::platform::input {
namespace {

TEST(MouseButtons, MouseButtonsSkipTheWheel) {
  const std::pair<unsigned, std::optional<int>> cases[] = {
      {1, 0}, {3, 1}, {2, 2}, {8, 3}, {9, 4},
      {4, std::nullopt}, {5, std::nullopt}, {6, std::nullopt}, {7, std::nullopt},
      {0, std::nullopt}, {10, std::nullopt},
  };
  for (const auto& [x_button, index] : cases) {
    EXPECT_EQ(mouse_button_index(x_button), index) << x_button;
    if (index) {
      EXPECT_EQ(x_button_of(*index), x_button);
    }
  }
}

TEST(MouseButtons, KeyStateAsksTheButtonsVirtualKeys) {
  const std::uint16_t expected[kMouseButtonCount] = {0x01, 0x02, 0x04, 0x05, 0x06};
  for (int index = 0; index < kMouseButtonCount; ++index) {
    EXPECT_EQ(virtual_key_of(index), expected[index]) << index;
  }
}

TEST(MouseButtons, ARawReportGivesEachButtonsPressBeforeItsRelease) {
  struct Case {
    const char* what;
    std::uint16_t flags;
    std::vector<ButtonFlagChange> changes;
  };
  const Case cases[] = {
      {"left down", 0x0001, {{0, true}}},
      {"left up", 0x0002, {{0, false}}},
      {"right and middle down", 0x0014, {{1, true}, {2, true}}},
      {"left and right down, in button order", 0x0005, {{0, true}, {1, true}}},
      {"button 4 down and up in one report", 0x00C0, {{3, true}, {3, false}}},
      {"button 5 up, left down", 0x0201, {{0, true}, {4, false}}},
      {"the wheel alone", 0x0400, {}},
      {"the horizontal wheel alone", 0x0800, {}},
      {"movement alone", 0x0000, {}},
      {"the wheel with a middle release", 0x0420, {{2, false}}},
  };
  for (const auto& c : cases) EXPECT_EQ(raw_button_changes(c.flags), c.changes) << c.what;
}

}  // namespace
}  // namespace nubrel::platform::input
