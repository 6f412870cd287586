#include "base/json_record.h"

#include <gtest/gtest.h>

#include <array>

#include "base/testing/read_outcome.h"

namespace nubrel {
namespace {

enum class Shade { light, dim, dark };

std::span<const std::string_view> json_enum_texts(JsonTag<Shade>) {
  static constexpr std::array<std::string_view, 3> kTexts = {"LIGHT", "DIM", "DARK"};
  return kTexts;
}

enum class Side { left, right };

std::span<const std::string_view> json_enum_texts(JsonTag<Side>) {
  static constexpr std::array<std::string_view, 2> kTexts = {"LEFT", "RIGHT"};
  return kTexts;
}

struct Lamp {
  bool on = false;
  std::uint16_t code = 0;
  float level = 0.5f;
  std::string colour = "#fff";
  std::optional<std::string> label;
  std::int32_t x = 0;
  Shade shade = Shade::light;
  Side side = Side::left;
  std::vector<std::uint16_t> codes;
  std::optional<double> legacy;
};

const JsonRecordTable<Lamp>& json_record_table(JsonTag<Lamp>) {
  static const JsonRecordTable<Lamp> table(
      "Lamp", Lamp{},
      {
          json_required("on", &Lamp::on),
          json_required("code", &Lamp::code),
          json_field("level", &Lamp::level),
          json_field("colour", &Lamp::colour).also_read_as("color"),
          json_field("label", &Lamp::label),
          json_field("x", &Lamp::x),
          json_field("shade", &Lamp::shade),
          json_field("side", &Lamp::side),
          json_field("codes", &Lamp::codes),
          json_field("legacy", &Lamp::legacy).read_only(),
      });
  return table;
}

TEST(JsonRecord, ReaderMessages) {
  const testing::ReadCase cases[] = {
      {R"({"on":true,"code":1})", "ok"},
      {R"({"code":1})", "missing field `on`"},
      {R"({})", "missing field `on`"},
      {R"({"on":true})", "missing field `code`"},
      {R"({"On":true,"code":1})", "missing field `on`"},
      {R"({"on":1,"code":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"on":"yes","code":1})", R"(invalid type: string "yes", expected a boolean)"},
      {R"({"on":null,"code":1})", "invalid type: null, expected a boolean"},
      {R"({"on":true,"code":65536})", "invalid value: integer `65536`, expected u16"},
      {R"({"on":true,"code":-1})", "invalid value: integer `-1`, expected u16"},
      {R"({"on":true,"code":17.5})", "invalid type: floating point `17.5`, expected u16"},
      {R"({"on":true,"code":3.0})", "invalid type: floating point `3.0`, expected u16"},
      {R"({"on":true,"code":[1]})", "invalid type: sequence, expected u16"},
      {R"({"on":true,"code":1,"x":2147483648})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"on":true,"code":1,"x":-2147483649})",
       "invalid value: integer `-2147483649`, expected i32"},
      {R"({"on":true,"code":1,"x":-2147483648})", "ok"},
      {R"({"on":true,"code":1,"level":{}})", "invalid type: map, expected f32"},
      {R"({"on":true,"code":1,"level":2})", "ok"},
      {R"({"on":true,"code":1,"label":5})", "invalid type: integer `5`, expected a string"},
      {R"({"on":true,"code":1,"label":null})", "ok"},
      {R"({"on":true,"code":1,"codes":null})", "invalid type: null, expected a sequence"},
      {R"({"on":true,"code":1,"codes":[1,"2"]})", R"(invalid type: string "2", expected u16)"},
      {R"({"on":true,"code":1,"shade":"dim"})",
       "unknown variant `dim`, expected one of `LIGHT`, `DIM`, `DARK`"},
      {R"({"on":true,"code":1,"side":"UP"})", "unknown variant `UP`, expected `LEFT` or `RIGHT`"},
      {R"({"on":true,"code":1,"shade":{"DIM":null}})", "ok"},
      {R"({"on":true,"code":1,"shade":{"DIM":0}})", "invalid type: integer `0`, expected unit"},
      {R"({"on":true,"code":1,"shade":{}})", "invalid value: map, expected map with a single key"},
      {R"({"on":true,"code":1,"shade":{"DIM":null,"DARK":null}})",
       "invalid value: map, expected map with a single key"},
      {R"({"on":true,"code":1,"shade":1})", "invalid type: integer `1`, expected string or map"},
      {R"({"on":true,"code":1,"color":"#000","colour":"#111"})", "duplicate field `colour`"},
      {R"({"on":true,"code":1,"legacy":"x"})", R"(invalid type: string "x", expected f64)"},
      // Keys are visited in sorted order, so the wrong member whose key sorts first is reported.
      {R"({"x":"a","code":"b","on":true})", R"(invalid type: string "b", expected u16)"},
      {R"({"on":true,"code":1,"unknown":[{"deep":null}]})", "ok"},
      {R"("lamp")", R"(invalid type: string "lamp", expected struct Lamp)"},
      {R"(null)", "invalid type: null, expected struct Lamp"},
      {R"(true)", "invalid type: boolean `true`, expected struct Lamp"},
      {R"([])", "invalid length 0, expected struct Lamp with 10 elements"},
      {R"([true])", "invalid length 1, expected struct Lamp with 10 elements"},
      {R"([true,7])", "ok"},
      {R"([true,7,"loud"])", R"(invalid type: string "loud", expected f32)"},
      {R"([true,7,1,"#0",null,0,"DIM","LEFT",[],null])", "ok"},
      {R"([true,7,1,"#0",null,0,"DIM","LEFT",[],null,0])",
       "invalid length 11, expected fewer elements in array"},
  };
  testing::expect_read_outcomes<Lamp>(cases);
}

TEST(JsonRecord, RepeatedKeyInTextKeepsTheLastValue) {
  auto lamp = from_json_value<Lamp>(*parse_json_text(R"({"on":true,"code":1,"code":9})"));
  ASSERT_TRUE(lamp.ok());
  EXPECT_EQ(lamp->code, 9);
}

TEST(JsonRecord, MissingFieldsTakeTheTableValuesAndAliasesLandInTheirField) {
  auto lamp = from_json_value<Lamp>(
      *parse_json_text(R"({"on":true,"code":2,"color":"#123","legacy":1.5})"));
  ASSERT_TRUE(lamp.ok());
  EXPECT_EQ(lamp->colour, "#123");
  EXPECT_EQ(lamp->level, 0.5f);
  EXPECT_EQ(lamp->legacy, 1.5);
  EXPECT_EQ(lamp->shade, Shade::light);
}

TEST(JsonRecord, WritesEveryWrittenFieldInDeclarationOrderInAllThreeForms) {
  Lamp lamp;
  lamp.on = true;
  lamp.code = 65;
  lamp.level = 0.92f;
  lamp.label = "a \"quoted\"\n\x01";
  lamp.x = -3;
  lamp.shade = Shade::dark;
  lamp.codes = {17, 16};
  lamp.legacy = 2.0;

  EXPECT_EQ(to_json_text(lamp, Layout::compact),
            R"({"on":true,"code":65,"level":0.92,"colour":"#fff","label":"a \"quoted\"\n\u0001",)"
            R"("x":-3,"shade":"DARK","side":"LEFT","codes":[17,16]})");

  lamp.codes.clear();
  lamp.label.reset();
  lamp.level = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(to_json_text(lamp, Layout::indented),
            "{\n"
            "  \"on\": true,\n"
            "  \"code\": 65,\n"
            "  \"level\": null,\n"
            "  \"colour\": \"#fff\",\n"
            "  \"label\": null,\n"
            "  \"x\": -3,\n"
            "  \"shade\": \"DARK\",\n"
            "  \"side\": \"LEFT\",\n"
            "  \"codes\": []\n"
            "}");

  lamp.level = 0.92f;
  Json value = to_json_value(lamp);
  EXPECT_FALSE(value.contains("legacy"));
  EXPECT_EQ(value.dump(),
            R"({"code":65,"codes":[],"colour":"#fff","label":null,"level":0.9200000166893005,)"
            R"("on":true,"shade":"DARK","side":"LEFT","x":-3})");
}

TEST(JsonRecord, IndentedLayoutNestsListsAndObjects) {
  std::map<std::string, std::vector<std::uint16_t>> nested = {{"a", {1, 2}}, {"b", {}}};
  EXPECT_EQ(to_json_text(nested, Layout::indented),
            "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": []\n}");
  EXPECT_EQ(to_json_text(std::map<std::string, bool>{}, Layout::indented), "{}");
}

}  // namespace
}  // namespace nubrel
