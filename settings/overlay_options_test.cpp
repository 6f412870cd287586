#include "settings/overlay_options.h"

#include <gtest/gtest.h>

#include "base/testing/read_outcome.h"

namespace nubrel::settings {
namespace {

using nubrel::testing::ReadCase;

constexpr std::string_view kRequired = R"("locked":false,"opacity":0.5,"x":10,"y":-20)";

std::string with_required(std::string_view members) {
  std::string text = "{";
  text += kRequired;
  if (!members.empty()) {
    text += ',';
    text += members;
  }
  text += '}';
  return text;
}

TEST(OverlayOptions, ReaderCases) {
  const nubrel::testing::ReadCase cases[] = {
      {R"({})", "missing field `locked`"},
      {R"({"locked":true})", "missing field `opacity`"},
      {R"({"locked":true,"opacity":1})", "missing field `x`"},
      {R"({"locked":true,"opacity":1,"x":0})", "missing field `y`"},
      {R"({"locked":false,"opacity":0.5,"x":24.0,"y":0})",
       "invalid type: floating point `24.0`, expected i32"},
      {R"({"locked":false,"opacity":0.5,"x":2147483648,"y":0})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"locked":false,"opacity":0.5,"x":1,"y":0,"accent":"#fff","text":"#000"})",
       "duplicate field `text`"},
      {R"({"locked":false,"opacity":0.5,"x":1,"y":0,"scale":null})", "ok"},
      {R"({"locked":false,"opacity":0.5,"x":1,"y":0,"scale":"big"})",
       R"(invalid type: string "big", expected f64)"},
      {R"({"locked":false,"opacity":"0.5","x":1,"y":0})",
       R"(invalid type: string "0.5", expected f64)"},
      {R"({"locked":false,"opacity":0.5,"x":1,"y":0,"font":null})",
       "invalid type: null, expected a string"},
      {R"([])", "invalid length 0, expected struct OverlayOptions with 14 elements"},
      {R"([true,null,380,260,1])",
       "invalid length 5, expected struct OverlayOptions with 14 elements"},
      {R"([true,null,380,260,1,0.9])",
       "invalid length 6, expected struct OverlayOptions with 14 elements"},
      {R"([true,null,380,260,1,0.9,0])",
       "invalid length 7, expected struct OverlayOptions with 14 elements"},
      {R"([true,null,380,260,1,0.9,0,0])", "ok"},
      {R"([true,null,380,260,1,0.9,0,0,"#000",true,"#fff","#eee",true,"serif",1])",
       "invalid length 15, expected fewer elements in array"},
      {R"(7)", "invalid type: integer `7`, expected struct OverlayOptions"},
  };
  nubrel::testing::expect_read_outcomes<OverlayOptions>(cases);
}

TEST(OverlayOptions, MissingMembersAndTheAccentAlias) {
  auto options = from_json_value<OverlayOptions>(*parse_json_text(with_required("")));
  ASSERT_TRUE(options.ok());
  OverlayOptions expected;
  expected.locked = false;
  expected.opacity = 0.5;
  expected.x = 10;
  expected.y = -20;
  EXPECT_EQ(*options, expected);

  auto accent = from_json_value<OverlayOptions>(
      *parse_json_text(with_required(R"("accent":"#123456","width":500)")));
  EXPECT_EQ(accent->text, "#123456");
  EXPECT_EQ(accent->width, 500.0);
  auto text = to_json_text(*accent, Layout::compact);
  EXPECT_NE(text.find(R"("text":"#123456")"), std::string::npos);
  EXPECT_EQ(text.find("accent"), std::string::npos);

  auto repeated = from_json_value<OverlayOptions>(*parse_json_text(with_required(R"("x":5)")));
  EXPECT_EQ(repeated->x, 5);
}

TEST(OverlayOptions, ScaleIsReadButNeverWritten) {
  auto options = from_json_value<OverlayOptions>(*parse_json_text(with_required(R"("scale":1.5)")));
  EXPECT_EQ(options->scale, 1.5);
  EXPECT_EQ(to_json_text(*options, Layout::compact).find(R"("scale")"), std::string::npos);
  EXPECT_FALSE(to_json_value(*options).contains("scale"));
  EXPECT_EQ(
      to_json_text(OverlayOptions{}, Layout::compact),
      R"({"locked":true,"width":380.0,"height":260.0,"text_scale":1.0,"opacity":0.92,"x":24,"y":24,)"
      R"("background":"#10181e","show_background":true,"text":"#f3efe4","border":"#e5c572",)"
      R"("show_border":true,"font":"sans"})");
}

TEST(OverlayOptions, LegacyScaleBecomesSizes) {
  struct Case {
    std::optional<double> scale;
    double width, height, text_scale;
  };
  const Case cases[] = {
      {0.05, 40.0, 26.0, 0.5},
      {1.5, 570.0, 390.0, 1.5},
      {4.0, 760.0, 520.0, 2.0},
      {std::nullopt, 380.0, 260.0, 1.0},
  };
  for (const auto& c : cases) {
    OverlayOptions options;
    options.scale = c.scale;
    migrate_overlay_scale(options);
    EXPECT_EQ(options.width, c.width);
    EXPECT_EQ(options.height, c.height);
    EXPECT_EQ(options.text_scale, c.text_scale);
    EXPECT_EQ(options.scale, std::nullopt);
  }
}

TEST(OverlayOptions, OverlayModeTexts) {
  EXPECT_EQ(normalized_overlay_mode("HIDDEN"), "HIDDEN");
  EXPECT_EQ(normalized_overlay_mode("hidden"), "STANDARD");
  EXPECT_EQ(normalized_overlay_mode(""), "STANDARD");
  EXPECT_EQ(normalized_overlay_mode("STANDARD"), "STANDARD");
}

}  // namespace
}  // namespace nubrel::settings
