#include "settings/binding.h"

#include <gtest/gtest.h>

#include "base/testing/read_outcome.h"

namespace nubrel::settings {
namespace {

using nubrel::testing::ReadCase;

TEST(Binding, ReaderCases) {
  const nubrel::testing::ReadCase cases[] = {
      {R"({"device":"raw:kbd","code":65,"action":"common"})", "ok"},
      {R"({"device":"raw:kbd","code":65535,"action":"common"})", "ok"},
      {R"({"device":"raw:kbd","code":65536,"action":"common"})",
       "invalid value: integer `65536`, expected u16"},
      {R"({"device":"raw:kbd","code":-1,"action":"common"})",
       "invalid value: integer `-1`, expected u16"},
      {R"({"device":"raw:kbd","code":"17","action":"common"})",
       R"(invalid type: string "17", expected u16)"},
      {R"({"device":"raw:kbd","code":17.5,"action":"common"})",
       "invalid type: floating point `17.5`, expected u16"},
      {R"({"device":"raw:kbd","code":null,"action":"common"})", "invalid type: null, expected u16"},
      {R"({"device":5,"code":1,"action":"common"})",
       "invalid type: integer `5`, expected a string"},
      {R"({"device":"raw:kbd","code":1,"action":"common","modifiers":null})",
       "invalid type: null, expected a sequence"},
      {R"({"device":"raw:kbd","code":1,"action":"common","modifiers":[]})", "ok"},
      {R"({"device":"raw:kbd","code":1,"action":"common","modifiers":[17,70000]})",
       "invalid value: integer `70000`, expected u16"},
      {R"({"device":"raw:kbd","code":1,"action":"common","modifier_names":["Ctrl",1]})",
       "invalid type: integer `1`, expected a string"},
      {R"({"device":"raw:kbd","code":1,"action":"common","shortcut":null})", "ok"},
      {R"({"device":"raw:kbd","code":1,"action":"common","shortcut":3})",
       "invalid type: integer `3`, expected a string"},
      {R"({"Device":"raw:kbd","code":1,"action":"common"})", "missing field `device`"},
      {R"({"code":1})", "missing field `device`"},
      {R"({"device":"raw:kbd","action":"common"})", "missing field `code`"},
      {R"({"device":"raw:kbd","code":1})", "missing field `action`"},
      {R"(["raw:kbd",65,"common"])", "ok"},
      {R"(["raw:kbd",65])", "invalid length 2, expected struct Binding with 8 elements"},
      {R"(["raw:kbd",65,"common",[],[],null,null,null,0])",
       "invalid length 9, expected fewer elements in array"},
      {R"("raw:kbd")", R"(invalid type: string "raw:kbd", expected struct Binding)"},
  };
  nubrel::testing::expect_read_outcomes<Binding>(cases);
}

TEST(Binding, ListFailsAtItsFirstBadElement) {
  const nubrel::testing::ReadCase cases[] = {
      {R"([{"device":"a","code":1,"action":"common"},{"device":"b","action":"next"}])",
       "missing field `code`"},
      {R"(null)", "invalid type: null, expected a sequence"},
      {R"([])", "ok"},
  };
  nubrel::testing::expect_read_outcomes<std::vector<Binding>>(cases);
}

TEST(Binding, ReadsThreeKeysAndWritesAllEightBackInOrder) {
  auto from_object = from_json_value<Binding>(
      *parse_json_text(R"({"device":"raw:kbd","code":65,"action":"common","theme":"dark"})"));
  auto from_array = from_json_value<Binding>(*parse_json_text(R"(["raw:kbd",65,"common"])"));
  ASSERT_TRUE(from_object.ok());
  EXPECT_EQ(*from_object, *from_array);
  EXPECT_EQ(to_json_text(*from_object, Layout::compact),
            R"({"device":"raw:kbd","code":65,"action":"common","modifiers":[],"modifier_names":[],)"
            R"("shortcut":null,"device_name":null,"key_name":null})");

  auto unsorted = from_json_value<Binding>(
      *parse_json_text(R"({"device":"d","code":1,"action":"a","modifiers":[17,17,16]})"));
  EXPECT_EQ(unsorted->modifiers, (std::vector<std::uint16_t>{17, 17, 16}));
}

TEST(Binding, RefreshesModifierNamesAndFillsOnlyAMissingShortcut) {
  Binding fresh{"raw:kbd", 65,           "common",     {17, 16},
                {"stale"}, std::nullopt, std::nullopt, std::nullopt};
  refresh_binding_texts(fresh);
  EXPECT_EQ(fresh.modifier_names, (std::vector<std::string>{"Ctrl", "Shift"}));
  EXPECT_EQ(fresh.shortcut, "Ctrl+Shift+KeyA");
  EXPECT_EQ(fresh.key_name, std::nullopt);

  Binding kept{"raw:kbd", 65, "common", {17}, {}, "Custom", std::nullopt, std::nullopt};
  refresh_binding_texts(kept);
  EXPECT_EQ(kept.shortcut, "Custom");

  Binding mouse{"raw:mouse", 259, "common", {}, {}, std::nullopt, std::nullopt, std::nullopt};
  refresh_binding_texts(mouse);
  EXPECT_EQ(mouse.shortcut, std::nullopt);
}

}  // namespace
}  // namespace nubrel::settings
