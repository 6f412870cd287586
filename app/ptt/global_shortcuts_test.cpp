#include "app/ptt/global_shortcuts.h"

#include <gtest/gtest.h>

#include "app/ptt/testing/ptt_fixture.h"
#include "app/ptt/testing/test_inputs.h"

namespace nubrel::app::ptt {
namespace {

using input_engine::GlobalKeys;
using input_engine::GlobalShortcut;
using testing::binding;
using testing::kKeyboard;
using testing::kMouse;
using testing::kOtherKeyboard;
using testing::kPadButton1;

constexpr char kPad[] = "raw:pad";
constexpr std::uint16_t kF9 = 120, kF10 = 121, kF11 = 122, kMouse4 = 0x103;

TEST(GlobalShortcutsOf, OneShortcutPerCombinationDescribedInTheMembersLanguage) {
  auto prefs = settings::default_preferences();
  prefs.language = "fr";
  prefs.bindings = {binding(kKeyboard, kF9, "common", {17, 16}),
                    binding(kOtherKeyboard, kF9, "common", {17, 16}),
                    binding(kKeyboard, kF10, "next"), binding(kMouse, kMouse4, "alpha")};
  EXPECT_EQ(global_shortcuts_of(prefs),
            (std::vector<GlobalShortcut>{{"common:17+16+120", "PTT commun", {17, 16}, kF9},
                                         {"next:121", "Réseau suivant", {}, kF10},
                                         {"alpha:259", "PTT · alpha", {}, kMouse4}}));
  prefs.language = "en";
  EXPECT_EQ(global_shortcuts_of(prefs)[1].description, "Next network");
}

TEST(GlobalShortcutsReply,
     EachBindingSaysWhetherItActsOutOfFocusAndTheTriggerInForceWhenItIsAnother) {
  const std::vector<settings::Binding> bindings = {
      binding(kKeyboard, kF9, "common", {17}), binding(kKeyboard, kF10, "next"),
      binding(kKeyboard, kF11, "bravo"), binding(kMouse, kMouse4, "alpha"),
      binding(kPad, kPadButton1, "previous")};
  const input_engine::GlobalShortcutsState portal{GlobalKeys::portal,
                                                  {{"common:17+120", "Ctrl+F9", true},
                                                   {"next:121", "Ctrl+Alt+P", false},
                                                   {"bravo:122", "", false}}};
  struct Case {
    input_engine::GlobalShortcutsState state;
    std::vector<bool> global;
    std::vector<Json> trigger;
  };
  const Case cases[] = {
      {{GlobalKeys::display, {}},
       {true, true, true, true, true},
       {nullptr, nullptr, nullptr, nullptr, nullptr}},
      {{GlobalKeys::none, {}},
       {false, false, false, false, true},
       {nullptr, nullptr, nullptr, nullptr, nullptr}},
      {portal,
       {true, true, false, false, true},
       {nullptr, "Ctrl+Alt+P", nullptr, nullptr, nullptr}},
  };
  for (const auto& c : cases) {
    const Json reply = global_shortcuts_reply(bindings, c.state);
    ASSERT_EQ(reply.size(), bindings.size());
    for (std::size_t i = 0; i < bindings.size(); ++i) {
      EXPECT_EQ(reply[i]["global"], c.global[i]) << reply[i].dump();
      EXPECT_EQ(reply[i]["trigger"], c.trigger[i]) << reply[i].dump();
    }
  }
  EXPECT_EQ(global_shortcuts_reply({bindings[0]}, portal)[0], (Json{{"action", "common"},
                                                                    {"device", kKeyboard},
                                                                    {"code", kF9},
                                                                    {"modifiers", {17}},
                                                                    {"global", true},
                                                                    {"trigger", nullptr}}));
}

}  // namespace
}  // namespace nubrel::app::ptt
