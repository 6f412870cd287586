#include "app/deep_links.h"

#include <gtest/gtest.h>

#include "app/testing/recording_app.h"
#include "app/tray.h"

namespace nubrel::app {
namespace {

const std::vector<std::string> kFocused{"unminimize main", "show main", "focus main"};

TEST(DeepLinks, OnlyTheExactSignInLinkFocuses) {
  struct Case {
    std::string payload;
    bool focuses;
  };
  const Case cases[] = {
      {R"(["nubrel://auth/complete"])", true},
      {R"(["nubrel://other", "nubrel://auth/complete"])", true},
      {R"(["nubrel://auth/complete/"])", false},
      {R"(["nubrel://auth/complete?code=1"])", false},
      {R"(["nubrel://auth/complete#x"])", false},
      {R"(["NUBREL://auth/complete"])", false},
      {R"("nubrel://auth/complete")", false},
      {R"(["nubrel://auth/complete", 5])", false},
      {"not json", false},
  };
  for (const auto& c : cases) {
    testing::RecordingApp app;
    on_deep_link_open(app, c.payload);
    EXPECT_EQ(app.requests(), c.focuses ? kFocused : std::vector<std::string>{}) << c.payload;
  }
}

TEST(DeepLinks, SecondStartsFocusWithoutArgumentsOrThroughTheLink) {
  struct Case {
    std::vector<std::string> args;
    bool focuses;
  };
  const Case cases[] = {
      {{"/usr/bin/nubrel"}, true},
      {{}, true},
      {{"/usr/bin/nubrel", "nubrel://auth/complete"}, true},
      {{"/usr/bin/nubrel", "--verbose"}, false},
      {{"/usr/bin/nubrel", "nubrel://auth/complete?x"}, false},
      {{"/usr/bin/nubrel", "nubrel://auth/complete?x=\xff"}, false},
      {{"/usr/bin/nubrel", "nubrel://auth/\xc3(", "nubrel://auth/complete"}, true},
  };
  for (const auto& c : cases) {
    testing::RecordingApp app;
    DeepLinks links({"/usr/bin/nubrel"});
    register_deep_link_handler(links, app);
    on_second_instance(&links, app, c.args);
    EXPECT_EQ(app.requests(), c.focuses ? kFocused : std::vector<std::string>{})
        << (c.args.size() > 1 ? c.args[1] : "no arguments");
  }
}

TEST(DeepLinks, StartupLinkFocusesOnceAndAMissingWindowIsLeftAlone) {
  testing::RecordingApp app;
  DeepLinks links({"/usr/bin/nubrel", "nubrel://auth/complete", "nubrel://auth/complete"});
  register_deep_link_handler(links, app);
  EXPECT_EQ(app.requests(), kFocused);

  testing::RecordingApp without_main;
  without_main.remove_window("main");
  focus_main_window(without_main);
  EXPECT_TRUE(without_main.requests().empty());
}

TEST(Tray, LabelsFollowTheLanguageExactly) {
  for (auto [language, quit] : {std::pair{"fr", "Quitter"}, {"FR", "Quit"}, {"fr-FR", "Quit"}, {"en", "Quit"}}) {
    auto menu = tray_menu(language);
    EXPECT_EQ(menu.tooltip, "NUBREL");
    ASSERT_EQ(menu.items.size(), 2u);
    EXPECT_EQ(menu.items[0].id, "show");
    EXPECT_EQ(menu.items[0].label, "NUBREL");
    EXPECT_EQ(menu.items[1].id, "quit");
    EXPECT_EQ(menu.items[1].label, quit) << language;
  }
}

TEST(Tray, ShowDoesNotUnminimiseAndQuitExitsWithZero) {
  testing::RecordingApp app;
  app.fail("show");
  on_tray_menu_event(app, "show");
  on_tray_menu_event(app, "other");
  on_tray_menu_event(app, "quit");
  EXPECT_EQ(app.requests(), (std::vector<std::string>{"show main", "focus main", "exit_app 0"}));
}

}  // namespace
}  // namespace nubrel::app
