#include "settings/audio_settings.h"

#include <gtest/gtest.h>

#include "base/testing/read_outcome.h"
#include "settings/diagnostics_records.h"

namespace nubrel::settings {
namespace {

using nubrel::testing::ReadCase;

TEST(Dsp, ReaderCases) {
  const nubrel::testing::ReadCase cases[] = {
      {R"({"automatic_gain":true,"gain":2})", "ok"},
      {R"({"gain":1.0})", "missing field `automatic_gain`"},
      {R"({"automatic_gain":true})", "missing field `gain`"},
      {R"({})", "missing field `automatic_gain`"},
      {R"({"automatic_gain":true,"gain":1,"Gain":5,"extra":[1,2]})", "ok"},
      {R"({"automatic_gain":1,"gain":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"automatic_gain":true,"gain":null})", "invalid type: null, expected f32"},
      {R"({"automatic_gain":true,"gain":"1"})", R"(invalid type: string "1", expected f32)"},
      {R"([true,false,0.5])", "ok"},
      {R"([])", "invalid length 1, expected struct Dsp with 6 elements"},
      {R"([true])", "invalid length 1, expected struct Dsp with 6 elements"},
      {R"([true,false])", "invalid length 2, expected struct Dsp with 6 elements"},
      {R"([true,false,1,-50,false,-12,0])", "invalid length 7, expected fewer elements in array"},
      {R"(null)", "invalid type: null, expected struct Dsp"},
      {R"("dsp")", R"(invalid type: string "dsp", expected struct Dsp)"},
  };
  nubrel::testing::expect_read_outcomes<Dsp>(cases);
}

TEST(Dsp, MissingOptionalMembersTakeTheirDefaults) {
  auto dsp = parse_dsp(*parse_json_text(R"({"automatic_gain":true,"gain":2})"));
  ASSERT_TRUE(dsp.ok());
  EXPECT_EQ(*dsp, (Dsp{false, true, 2.0f, -50.0f, false, -12.0f}));
  auto positional = parse_dsp(*parse_json_text("[true,false,0.5]"));
  EXPECT_EQ(*positional, (Dsp{true, false, 0.5f, -50.0f, false, -12.0f}));
  auto huge = parse_dsp(*parse_json_text(R"({"automatic_gain":true,"gain":1e39})"));
  EXPECT_TRUE(std::isinf(huge->gain));
}

TEST(Dsp, WritesAllThreeForms) {
  EXPECT_EQ(
      to_json_text(Dsp{}, Layout::compact),
      R"({"noise_suppression":false,"automatic_gain":true,"gain":1.0,)"
      R"("voice_activation_threshold_db":-50.0,"tx_attenuation":false,"tx_attenuation_db":-12.0})");
  Dsp dsp;
  dsp.gain = 0.8f;
  EXPECT_NE(to_json_text(dsp, Layout::indented).find("\"gain\": 0.8,\n"), std::string::npos);
  EXPECT_EQ(
      to_json_value(dsp).dump(),
      R"({"automatic_gain":true,"gain":0.800000011920929,"noise_suppression":false,)"
      R"("tx_attenuation":false,"tx_attenuation_db":-12.0,"voice_activation_threshold_db":-50.0})");
}

TEST(BusSettings, ReaderCases) {
  const nubrel::testing::ReadCase cases[] = {
      {R"({"gain":1,"pan":0,"muted":false,"priority":-5,"policy":"DUCK","duck_db":-12})", "ok"},
      {R"({"gain":1,"pan":0,"muted":false,"priority":0,"policy":"MIX"})",
       "missing field `duck_db`"},
      {R"({})", "missing field `gain`"},
      {R"({"gain":1,"pan":0,"muted":false,"priority":3000000000,"policy":"MIX","duck_db":0})",
       "invalid value: integer `3000000000`, expected i32"},
      {R"({"gain":1,"pan":0,"muted":false,"priority":2.0,"policy":"MIX","duck_db":0})",
       "invalid type: floating point `2.0`, expected i32"},
      {R"({"gain":1,"pan":0,"muted":0,"priority":0,"policy":"MIX","duck_db":0})",
       "invalid type: integer `0`, expected a boolean"},
      {R"([1,0,false,0,"MIX",-12])", "ok"},
      {R"([1,0,false])", "invalid length 3, expected struct BusSettings with 6 elements"},
      {R"([1,0,false,0,"MIX",-12,1])", "invalid length 7, expected fewer elements in array"},
      {R"(true)", "invalid type: boolean `true`, expected struct BusSettings"},
  };
  nubrel::testing::expect_read_outcomes<BusSettings>(cases);
  EXPECT_EQ(to_json_text(BusSettings{}, Layout::compact),
            R"({"gain":1.0,"pan":0.0,"muted":false,"priority":0,"policy":"MIX","duck_db":-12.0})");
}

TEST(MixPolicyAndPttMode, ReaderCases) {
  const nubrel::testing::ReadCase policies[] = {
      {R"("DUCK")", "ok"},
      {R"("duck")", "unknown variant `duck`, expected one of `MIX`, `DUCK`, `EXCLUSIVE`"},
      {R"({"DUCK":null})", "ok"},
      {R"({"DUCK":0})", "invalid type: integer `0`, expected unit"},
      {R"({"LOUD":null})", "unknown variant `LOUD`, expected one of `MIX`, `DUCK`, `EXCLUSIVE`"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {R"({"MIX":null,"DUCK":null})", "invalid value: map, expected map with a single key"},
      {R"(1)", "invalid type: integer `1`, expected string or map"},
      {R"(null)", "invalid type: null, expected string or map"},
      {R"(["MIX"])", "invalid type: sequence, expected string or map"},
  };
  nubrel::testing::expect_read_outcomes<MixPolicy>(policies);
  const nubrel::testing::ReadCase modes[] = {
      {R"("TOGGLE")", "ok"},
      {R"("Toggle")", "unknown variant `Toggle`, expected `HOLD` or `TOGGLE`"},
  };
  nubrel::testing::expect_read_outcomes<PttMode>(modes);
  EXPECT_EQ(*parse_mix_policy(Json("DUCK")), MixPolicy::duck);
  EXPECT_EQ(*parse_mix_policy(Json::parse(R"({"EXCLUSIVE":null})")), MixPolicy::exclusive);
  EXPECT_EQ(*parse_ptt_mode(Json("TOGGLE")), PttMode::toggle);
  EXPECT_EQ(to_json_text(MixPolicy::exclusive, Layout::compact), R"("EXCLUSIVE")");
}

TEST(DiagnosticsRecords, AreWrittenWithEveryMember) {
  MixerDiagnostics empty_mixer;
  empty_mixer.deafen = true;
  EXPECT_EQ(to_json_value(empty_mixer).dump(),
            R"({"buffered_ms_max":0.0,"buffered_ms_min":0.0,"deafen":true,"dropped_samples":0,)"
            R"("ready_streams":0,"streams":0,"underruns":0})");
  EXPECT_EQ(to_json_text(InputDevice{"raw:/dev/input/event3", "raw:/dev/input/event3", true},
                         Layout::compact),
            R"({"id":"raw:/dev/input/event3","name":"raw:/dev/input/event3","available":true})");
}

}  // namespace
}  // namespace nubrel::settings
