#include "settings/preferences.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/testing/read_outcome.h"
#include "settings/testing/preferences_text.h"

namespace nubrel::settings {
namespace {

using nubrel::testing::ReadCase;
using testing::compact;

constexpr std::string_view kDefaultCompact =
    R"({"share_diagnostics":false,"setup_completed":false,"schema_version":1,"language":"en",)"
    R"("input":null,"output":null,"mode":"HOLD","voice_activation":false,"open_nubrel_token":null,)"
    R"("network_change_sound":false,"bindings":[],"network_settings":{},"participant_volumes":{},)"
    R"("legacy_config_imported":true,"voice_level_calibrated":true,"radio_broadcast_volume":1.0,)"
    R"("active_network":null,"organization":null,"operation":null,"high_contrast":false,)"
    R"("reduced_motion":false,"compact":false,"overlay":"HIDDEN",)"
    R"("overlay_options":{"locked":true,"width":380.0,"height":260.0,"text_scale":1.0,"opacity":0.92,)"
    R"("x":24,"y":24,"background":"#10181e","show_background":true,"text":"#f3efe4",)"
    R"("border":"#e5c572","show_border":true,"font":"sans"},)"
    R"("dsp":{"noise_suppression":false,"automatic_gain":true,"gain":1.0,)"
    R"("voice_activation_threshold_db":-50.0,"tx_attenuation":false,"tx_attenuation_db":-12.0}})";

std::string indented(const Preferences& preferences) {
  std::string out;
  preferences_to_json_text(preferences, Layout::indented, out);
  return out;
}

Preferences populated_preferences() {
  auto preferences = *parse_preferences_text(R"({
    "setup_completed": true, "language": "fr", "input": "mic-1", "mode": "TOGGLE",
    "open_nubrel_token": "tok\"en", "network_change_sound": true,
    "bindings": [
      {"device": "raw:kbd", "code": 65, "action": "common", "modifiers": [17, 16],
       "modifier_names": ["Ctrl", "Shift"], "shortcut": "Ctrl+Shift+KeyA", "key_name": "KeyA"},
      ["raw:mouse", 259, "next"]
    ],
    "network_settings": {
      "alpha": {"gain": 0.5, "pan": -0.25, "muted": true, "priority": 3, "policy": "DUCK", "duck_db": -20},
      "beta": [1, 0, false, -1, "EXCLUSIVE", -12.5]
    },
    "participant_volumes": {"2f1c4e0a-9b7d-4c1e-8f3a-5d6b7c8d9e0f": 0.92, "not-a-uuid": 2},
    "legacy_config_imported": true, "voice_level_calibrated": true, "radio_broadcast_volume": 0.3,
    "active_network": "{0E3C9F5A-7B21-4D8E-9A6F-1C2B3D4E5F60}",
    "organization": "urn:uuid:11111111-2222-3333-4444-555555555555",
    "compact": true, "overlay": "STANDARD",
    "overlay_options": {"locked": false, "opacity": 0.75, "x": -5, "y": 100, "width": 500, "accent": "#abcdef"},
    "dsp": {"noise_suppression": true, "automatic_gain": false, "gain": 1.7, "tx_attenuation": true}
  })");
  return preferences;
}

TEST(Preferences, DefaultRecordInEveryForm) {
  EXPECT_EQ(compact(default_preferences()), kDefaultCompact);
  auto value = preferences_to_json_value(default_preferences());
  EXPECT_EQ(value.begin().key(), "active_network");
  EXPECT_EQ((--value.end()).key(), "voice_level_calibrated");
  EXPECT_EQ(value.size(), 25u);
}

TEST(Preferences, IndentedGoldenOfAPopulatedRecord) {
  EXPECT_EQ(indented(populated_preferences()), R"({
  "share_diagnostics": false,
  "setup_completed": true,
  "schema_version": 1,
  "language": "fr",
  "input": "mic-1",
  "output": null,
  "mode": "TOGGLE",
  "voice_activation": false,
  "open_nubrel_token": "tok\"en",
  "network_change_sound": true,
  "bindings": [
    {
      "device": "raw:kbd",
      "code": 65,
      "action": "common",
      "modifiers": [
        17,
        16
      ],
      "modifier_names": [
        "Ctrl",
        "Shift"
      ],
      "shortcut": "Ctrl+Shift+KeyA",
      "device_name": null,
      "key_name": "KeyA"
    },
    {
      "device": "raw:mouse",
      "code": 259,
      "action": "next",
      "modifiers": [],
      "modifier_names": [],
      "shortcut": null,
      "device_name": null,
      "key_name": null
    }
  ],
  "network_settings": {
    "alpha": {
      "gain": 0.5,
      "pan": -0.25,
      "muted": true,
      "priority": 3,
      "policy": "DUCK",
      "duck_db": -20.0
    },
    "beta": {
      "gain": 1.0,
      "pan": 0.0,
      "muted": false,
      "priority": -1,
      "policy": "EXCLUSIVE",
      "duck_db": -12.5
    }
  },
  "participant_volumes": {
    "2f1c4e0a-9b7d-4c1e-8f3a-5d6b7c8d9e0f": 0.92,
    "not-a-uuid": 2.0
  },
  "legacy_config_imported": true,
  "voice_level_calibrated": true,
  "radio_broadcast_volume": 0.3,
  "active_network": "0e3c9f5a-7b21-4d8e-9a6f-1c2b3d4e5f60",
  "organization": "11111111-2222-3333-4444-555555555555",
  "operation": null,
  "high_contrast": false,
  "reduced_motion": false,
  "compact": true,
  "overlay": "STANDARD",
  "overlay_options": {
    "locked": false,
    "width": 500.0,
    "height": 260.0,
    "text_scale": 1.0,
    "opacity": 0.75,
    "x": -5,
    "y": 100,
    "background": "#10181e",
    "show_background": true,
    "text": "#abcdef",
    "border": "#e5c572",
    "show_border": true,
    "font": "sans"
  },
  "dsp": {
    "noise_suppression": true,
    "automatic_gain": false,
    "gain": 1.7,
    "voice_activation_threshold_db": -50.0,
    "tx_attenuation": true,
    "tx_attenuation_db": -12.0
  }
})");
}

TEST(Preferences, ReaderCases) {
  const nubrel::testing::ReadCase cases[] = {
      {R"({})", "ok"},
      {R"([])", "ok"},
      {R"([true,false,1])", "ok"},
      {R"([false,false,1,"en",null,null,"HOLD",false,null,false,[],{},{},true,true,1,null,null,null,false,false,false,"HIDDEN",[true,null,1,1,1,1,0,0],[false,true,1],0])",
       "invalid length 26, expected fewer elements in array"},
      {R"("prefs")", R"(invalid type: string "prefs", expected struct Preferences)"},
      {R"(3)", "invalid type: integer `3`, expected struct Preferences"},
      {R"({"schema_version":1.0})", "invalid type: floating point `1.0`, expected u32"},
      {R"({"schema_version":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"schema_version":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"language":null})", "invalid type: null, expected a string"},
      {R"({"input":null})", "ok"},
      {R"({"input":5})", "invalid type: integer `5`, expected a string"},
      {R"({"radio_broadcast_volume":2})", "ok"},
      {R"({"participant_volumes":{"a":1,"b":"loud"}})",
       R"(invalid type: string "loud", expected f32)"},
      {R"({"participant_volumes":[]})", "invalid type: sequence, expected a map"},
      {R"({"network_settings":{"a":{"gain":1,"pan":0,"muted":false,"priority":0,"policy":"MIX","duck_db":0},"b":{}}})",
       "missing field `gain`"},
      {R"({"bindings":[{"device":"d","code":1,"action":"a"},{"device":"d","action":"a"}]})",
       "missing field `code`"},
      {R"({"active_network":"abc"})",
       "UUID parsing failed: invalid length: expected 32, 36, 38 or 45 characters, found 3"},
      {R"({"active_network":7})", "invalid type: integer `7`, expected a formatted UUID string"},
      {R"({"compact":"yes"})", R"(invalid type: string "yes", expected a boolean)"},
      {R"({"mode":"hold"})", "unknown variant `hold`, expected `HOLD` or `TOGGLE`"},
      {R"({"overlay_options":{}})", "missing field `locked`"},
      {R"({"dsp":{"gain":1}})", "missing field `automatic_gain`"},
      {R"({"dsp":null})", "invalid type: null, expected struct Dsp"},
      // The first wrong member in the key order is the one reported.
      {R"({"language":1,"compact":2})", "invalid type: integer `2`, expected a boolean"},
      {R"({"theme":"dark","overlay":"anything"})", "ok"},
  };
  nubrel::testing::expect_read_outcomes<Preferences>(cases);
}

TEST(Preferences, MissingKeysAndThePositionalForm) {
  auto empty = *preferences_from_json_value(Json::object());
  auto expected = default_preferences();
  expected.legacy_config_imported = false;
  expected.voice_level_calibrated = false;
  EXPECT_EQ(empty, expected);
  EXPECT_EQ(*preferences_from_json_value(Json::array()), expected);

  auto positional = *preferences_from_json_value(Json::parse("[true, true, 7]"));
  EXPECT_TRUE(positional.share_diagnostics);
  EXPECT_TRUE(positional.setup_completed);
  EXPECT_EQ(positional.schema_version, 7u);
  EXPECT_FALSE(positional.legacy_config_imported);
}

TEST(Preferences, StoredBytes) {
  struct Case {
    std::string_view bytes;
    std::optional<bool> setup_completed;  // nothing: the bytes give no record
  };
  const Case cases[] = {
      {R"({"organization":"11111111-2222-3333-4444-555555555555"})", true},
      {R"({"organization":null,"bindings":[]})", false},
      {R"({"bindings":[{"device":"d","code":1,"action":"common"}]})", true},
      {R"({"setup_completed":false,"bindings":[{"device":"d","code":1,"action":"common"}]})",
       false},
      {R"({"setup_completed":true})", true},
      {R"({"bindings":{}})", std::nullopt},
      {R"({"schema_version":2})", std::nullopt},
      {R"({"schema_version":0})", std::nullopt},
      {R"({"schema_version":1})", false},
      {R"({"language":"en","language":"fr"} )", false},
      {R"({} x)", std::nullopt},
      {R"({"radio_broadcast_volume":1e400})", std::nullopt},
      {R"("text")", std::nullopt},
      {R"([true, false])", false},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto preferences = parse_preferences_text(c.bytes);
    ASSERT_EQ(preferences.has_value(), c.setup_completed.has_value()) << c.bytes;
    if (preferences) {
      EXPECT_EQ(preferences->setup_completed, *c.setup_completed) << c.bytes;
    }
  }
  EXPECT_EQ(parse_preferences_text(R"({"language":"en","language":"fr"})")->language, "fr");
}

TEST(Preferences, WritingWhatWasReadIsStable) {
  std::vector<Preferences> records = {default_preferences(), populated_preferences()};
  auto odd = populated_preferences();
  odd.language = "\x01\t\\\xc3\xa9";
  odd.overlay_options.scale = 3.0;
  odd.participant_volumes["x"] = 1e-7f;
  odd.network_settings["huge"] =
      BusSettings{std::numeric_limits<float>::max(), 1, false, INT32_MIN, MixPolicy::mix, -60};
  odd.operation = Uuid{};
  records.push_back(odd);
  for (const auto& record : records) {
    for (auto layout : {Layout::compact, Layout::indented}) {
      std::string first;
      preferences_to_json_text(record, layout, first);
      auto read = parse_preferences_text(first);
      ASSERT_TRUE(read.has_value()) << first;
      std::string second;
      preferences_to_json_text(*read, layout, second);
      EXPECT_EQ(first, second);
    }
    EXPECT_EQ(*preferences_from_json_value(preferences_to_json_value(record)),
              *parse_preferences_text(compact(record)));
  }
}

TEST(Preferences, NonFiniteFloatsAreFoundWherever) {
  EXPECT_TRUE(has_only_finite_floats(populated_preferences()));
  const float kInf = std::numeric_limits<float>::infinity();
  const double kNan = std::numeric_limits<double>::quiet_NaN();
  std::vector<std::function<void(Preferences&)>> breakers = {
      [&](Preferences& p) { p.radio_broadcast_volume = kInf; },
      [&](Preferences& p) { p.participant_volumes["a"] = -kInf; },
      [&](Preferences& p) { p.network_settings["alpha"].pan = kInf; },
      [&](Preferences& p) { p.network_settings["beta"].duck_db = kInf; },
      [&](Preferences& p) { p.overlay_options.opacity = kNan; },
      [&](Preferences& p) { p.overlay_options.width = kNan; },
      [&](Preferences& p) { p.dsp.tx_attenuation_db = -kInf; },
  };
  for (std::size_t i = 0; i < breakers.size(); ++i) {
    auto preferences = populated_preferences();
    breakers[i](preferences);
    EXPECT_FALSE(has_only_finite_floats(preferences)) << i;
    // What such a record would write is refused by its own reader.
    EXPECT_FALSE(parse_preferences_text(compact(preferences)).has_value()) << i;
  }
}

}  // namespace
}  // namespace nubrel::settings
