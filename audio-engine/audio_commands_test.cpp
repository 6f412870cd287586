#include "audio-engine/detail/audio_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio-engine/detail/audio_engine.h"
#include "base/testing/run_task.h"
#include "base/timeout.h"
#include "platform/sound/testing/recording_sound_system.h"

namespace nubrel::audio_engine {
namespace {

using boost::asio::awaitable;
using platform::sound::Direction;
using platform::sound::testing::RecordingSoundSystem;

using nubrel::testing::run_task;

std::optional<float> mixer_attenuation(AudioEngine& engine) {
  std::lock_guard lock(engine.mixer()->lock);
  return engine.mixer()->mixer.tx_attenuation_db();
}

TEST(PreviewDsp, AppliesValuesWithinTheControlsAndRefusesOthersUnchanged) {
  auto engine = create_audio_engine();
  const settings::Dsp accepted[] = {
      {true, false, 0.0f, -100.0f, true, -60.0f},
      {false, true, 3.0f, 0.0f, true, 0.0f},
  };
  for (const auto& dsp : accepted) {
    EXPECT_EQ(preview_dsp_command(*engine, dsp).value(), Json(nullptr));
    EXPECT_EQ(engine->capture_settings(), dsp);
    EXPECT_EQ(mixer_attenuation(*engine), dsp.tx_attenuation_db);
  }

  const settings::Dsp in_force{false, true, 1.5f, -40.0f, true, -12.0f};
  ASSERT_TRUE(preview_dsp_command(*engine, in_force).ok());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  auto with = [&](auto field, float value) {
    settings::Dsp dsp = in_force;
    dsp.*field = value;
    dsp.tx_attenuation = false;
    return dsp;
  };
  const settings::Dsp refused[] = {
      with(&settings::Dsp::gain, 3.01f), with(&settings::Dsp::gain, -0.5f), with(&settings::Dsp::gain, nan), with(&settings::Dsp::gain, inf),
      with(&settings::Dsp::voice_activation_threshold_db, -100.5f), with(&settings::Dsp::voice_activation_threshold_db, 0.5f),
      with(&settings::Dsp::voice_activation_threshold_db, -inf), with(&settings::Dsp::tx_attenuation_db, -61.0f),
      with(&settings::Dsp::tx_attenuation_db, 1.0f), with(&settings::Dsp::tx_attenuation_db, nan),
  };
  for (const auto& dsp : refused) {
    EXPECT_EQ(preview_dsp_command(*engine, dsp).error(), "invalid_preferences");
    EXPECT_EQ(engine->capture_settings(), in_force);
    EXPECT_EQ(mixer_attenuation(*engine), -12.0f);
  }

  ASSERT_TRUE(preview_dsp_command(*engine, with(&settings::Dsp::tx_attenuation_db, -30.0f)).ok());
  EXPECT_EQ(mixer_attenuation(*engine), std::nullopt) << "attenuation switched off";
}

TEST(AudioDevices, ListsInputsThenOutputsAndHidesListingFailures) {
  Runtime runtime(1, 1);
  auto sound = std::make_shared<RecordingSoundSystem>();
  sound->set_devices(Direction::input, {{"Mic", Direction::input, std::nullopt, {}}});
  sound->set_devices(Direction::output, {{"Speakers", Direction::output, std::nullopt, {}},
                                         {"Headset \"2\"", Direction::output, std::nullopt, {}}});
  auto list = [&] { return nubrel::testing::run_task(runtime, audio_devices_command(runtime.blocking_executor(), sound)); };
  EXPECT_EQ(list().value().dump(),
            R"([{"id":"Mic","input":true,"name":"Mic"},{"id":"Speakers","input":false,"name":"Speakers"},)"
            R"({"id":"Headset \"2\"","input":false,"name":"Headset \"2\""}])");
  sound->fail_next(error("audio_enumeration_failed"));
  EXPECT_EQ(list().error(), "audio_device_unavailable");
}

// Statistics that arrive at once, or never when absent.
class ScriptedSessionStats final : public VoiceSessionStats {
 public:
  std::optional<std::vector<Json>> stats;
  ConnectionQuality quality = 1;

  awaitable<std::vector<Json>> collect_session_stats() override {
    if (!stats) co_await sleep_for(std::chrono::hours(1));
    co_return stats.value_or(std::vector<Json>{});
  }
  ConnectionQuality connection_quality_level() override { return quality; }
};

class DiagnosticsTest : public ::testing::Test {
 protected:
  Json snapshot(bool detailed = true, std::chrono::milliseconds limit = kSessionStatsLimit) {
    return nubrel::testing::run_task(runtime_, diagnostics_command(sources_, detailed, limit));
  }

  Runtime runtime_{1, 1};
  std::shared_ptr<AudioEngine> engine_ = create_audio_engine();
  Guarded<settings::Preferences> prefs_{settings::default_preferences()};
  ScriptedSessionStats sessions_;
  DiagnosticsSources sources_{*engine_, prefs_, sessions_, "0.5.5", false, "WebView"};
};

TEST_F(DiagnosticsTest, SnapshotWithoutRoomsOrDevices) {
  sessions_.stats.emplace();
  engine_->dropped_frames = 3;
  engine_->input_peak = 250;
  const std::string text = snapshot(false).dump();
  EXPECT_EQ(text.substr(0, 62), R"({"audio":{"buffered_ms_max":0.0,"buffered_ms_min":0.0,"deafen")")
      << "members in key order";
  auto json = parse_json_text(text).value();
  EXPECT_EQ(json.size(), 19u);
  EXPECT_EQ(json["version"], "0.5.5");
  EXPECT_EQ(json["platform"], "linux");
  EXPECT_EQ(json["microphone"], false);
  EXPECT_EQ(json["output"], false);
  EXPECT_TRUE(json["input_device"].is_null());
  EXPECT_TRUE(json["output_device"].is_null());
  EXPECT_EQ(json["level"], 250);
  EXPECT_EQ(json["rooms"], 0);
  EXPECT_EQ(json["ptt"], false);
  EXPECT_EQ(json["quality"], 1);
  EXPECT_EQ(json["network"], Json::array());
  EXPECT_EQ(json["network_stats_timed_out"], false);
  EXPECT_EQ(json["network_stats_limited"], false);
  EXPECT_EQ(json["capture_dropped_frames"], 3);
  EXPECT_EQ(json["audio"]["streams"], 0);
  EXPECT_EQ(json["overlay_wayland_limited"], false);
  EXPECT_EQ(json["overlay_backend"], "WebView");
  EXPECT_TRUE(json["libraries"].is_array());
  EXPECT_EQ(snapshot(true), json) << "detailedStats changes nothing";
}

TEST_F(DiagnosticsTest, ShowsRoomsDevicesBindingsAndThePreviewedDsp) {
  sessions_.stats = std::vector<Json>{Json{{"network_id", "a"}}, Json{{"network_id", "b"}}};
  sessions_.quality = 2;
  prefs_.with([](settings::Preferences& p) {
    p.input = "TestMic";
    p.output = "TestSink";
    p.bindings.push_back({});
  });
  const settings::Dsp previewed{true, false, 2.0f, -30.0f, true, -20.0f};
  ASSERT_TRUE(preview_dsp_command(*engine_, previewed).ok());
  engine_->input_alive = true;

  auto json = snapshot();
  EXPECT_EQ(json["rooms"], 2);
  EXPECT_EQ(json["network"][1]["network_id"], "b");
  EXPECT_EQ(json["quality"], 2);
  EXPECT_EQ(json["input_device"], "TestMic");
  EXPECT_EQ(json["output_device"], "TestSink");
  EXPECT_EQ(json["ptt"], true);
  EXPECT_EQ(json["microphone"], true);
  EXPECT_EQ(from_json_value<settings::Dsp>(json["dsp"]).value(), previewed);
}

TEST_F(DiagnosticsTest, StatisticsPastTheirLimitLeaveAnEmptyNetworkAndEverythingElse) {
  sessions_.stats.reset();
  auto json = snapshot(true, std::chrono::milliseconds(10));
  EXPECT_EQ(json.size(), 19u);
  EXPECT_EQ(json["network"], Json::array());
  EXPECT_EQ(json["rooms"], 0);
  EXPECT_EQ(json["network_stats_timed_out"], true);
}

}  // namespace
}  // namespace nubrel::audio_engine
