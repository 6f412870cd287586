// The device thread and the audio commands against the PulseAudio daemon of scripts/test-env:
// its default devices "TestMic" (a 1 kHz tone at -20 dBFS) and "TestSink".
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "audio-engine/detail/audio_commands.h"
#include "audio-engine/detail/audio_engine.h"
#include "audio-engine/detail/device_supervisor.h"
#include "audio-engine/detail/engine_capture.h"
#include "base/testing/run_task.h"
#include "platform/sound/sdl_sound_system.h"
#include "platform/sound/testing/pulse_fixture.h"

namespace nubrel::audio_engine {
namespace {

using namespace std::chrono_literals;
using namespace nubrel::platform::sound::testing;

class NoRooms final : public VoiceSessionStats {
 public:
  boost::asio::awaitable<std::vector<Json>> collect_session_stats() override { co_return std::vector<Json>{}; }
  ConnectionQuality connection_quality_level() override { return 1; }
};

// Whether the server has a stream playing on the sink of that name.
bool played_on(const std::string& sink_name) {
  auto sinks = pactl("list short sinks");
  auto streams = pactl("list short sink-inputs");
  if (!sinks.ok() || !streams.ok()) return false;
  std::istringstream sink_lines(*sinks);
  std::string index, name, rest;
  while (sink_lines >> index >> name && std::getline(sink_lines, rest)) {
    if (name != sink_name) continue;
    std::istringstream stream_lines(*streams);
    std::string stream, sink;
    while (stream_lines >> stream >> sink && std::getline(stream_lines, rest)) {
      if (sink == index) return true;
    }
  }
  return false;
}

class AudioDevicesPulseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pulse_available()) GTEST_SKIP() << "needs the PulseAudio daemon of scripts/test-env";
    auto sound = platform::sound::open_sdl_sound_system();
    ASSERT_TRUE(sound.ok()) << sound.error().text();
    sound_ = std::move(*sound);
    auto [sender, receiver] = make_device_request_queue();
    sender_ = std::move(sender);
    device_thread_ = std::thread(audio_device_supervisor, std::move(receiver), engine_, sound_, frames_, std::stop_token{});
    capture_ = start_engine_capture(engine_, std::make_shared<GuardedSessions>(), frames_,
                                    runtime_.task_executor(), [] { return nullptr; });
  }

  // The capture threads end once the streams are gone and the engine with them.
  void TearDown() override {
    sender_ = {};
    if (device_thread_.joinable()) device_thread_.join();
    frames_->close();
    if (capture_.pump.joinable()) capture_.pump.join();
    engine_.reset();
    if (capture_.gate.joinable()) capture_.gate.join();
  }

  template <class T>
  T run(boost::asio::awaitable<T> task) {
    return nubrel::testing::run_task(runtime_, std::move(task));
  }

  Result<Json> configure(std::optional<std::string> input, std::optional<std::string> output) {
    return run(configure_audio_command(runtime_.blocking_executor(), engine_, sender_, std::move(input),
                                       std::move(output)));
  }

  Json diagnostics() { return run(diagnostics_command({*engine_, prefs_, rooms_, "0.5.5", false, "WebView"}, true)); }

  bool devices_running() {
    auto json = diagnostics();
    return json["microphone"] == true && json["output"] == true;
  }

  // As the page's meters read it, which keeps the microphone running.
  bool output_closed() {
    return !engine_->stream_demand().output_open() && streams_of_this_process() == 0;
  }

  bool metered() {
    engine_->stream_demand().meter_read(std::chrono::steady_clock::now());
    return engine_->capture_level().active;
  }

  std::shared_ptr<platform::sound::SoundSystem> sound_;
  std::shared_ptr<AudioEngine> engine_ = create_audio_engine();
  std::shared_ptr<CaptureQueue> frames_ = std::make_shared<CaptureQueue>();
  Guarded<settings::Preferences> prefs_{settings::default_preferences()};
  NoRooms rooms_;
  DeviceRequestSender sender_;
  Runtime runtime_{1, 1};
  std::thread device_thread_;
  CaptureThreads capture_;
};

TEST_F(AudioDevicesPulseTest, DefaultDevicesOpenAndTheToneIsMeteredAtItsLevel) {
  auto listed = run(audio_devices_command(runtime_.blocking_executor(), sound_)).value();
  EXPECT_EQ(listed, (Json{{{"id", kTestMic}, {"name", kTestMic}, {"input", true}},
                          {{"id", kTestSink}, {"name", kTestSink}, {"input", false}}}));

  ASSERT_EQ(configure(std::nullopt, std::nullopt).value(), Json(nullptr));
  EXPECT_TRUE(devices_running());
  ASSERT_TRUE(wait_until(5s, [&] { return metered(); }));
  ASSERT_TRUE(wait_until(2s, [&] { return std::abs(engine_->capture_level().dbfs - kToneRmsDbfs) < 0.5; }))
      << engine_->capture_level().dbfs;
  const auto level = diagnostics()["level"].get<std::uint32_t>();
  EXPECT_GE(level, 95u);
  EXPECT_LE(level, 101u);
}

TEST_F(AudioDevicesPulseTest, UnpluggedOutputIsRetriedAndRestoredWhenPluggedBack) {
  PluggedSink sink("device_test_sink", "DeviceTestSink");
  ASSERT_TRUE(sink.plug().ok());
  ASSERT_TRUE(wait_until(5s, [&] { return configure(kTestMic, sink.description()).ok(); }));
  ASSERT_TRUE(devices_running());
  ASSERT_TRUE(sink.unplug().ok());
  ASSERT_TRUE(wait_until(5s, [&] { return diagnostics()["output"] == false; }));
  // Long enough for attempts to fail on the missing device.
  std::this_thread::sleep_for(2500ms);
  EXPECT_FALSE(devices_running());
  ASSERT_TRUE(sink.plug().ok());
  EXPECT_TRUE(wait_until(10s, [&] { return devices_running(); }));
  EXPECT_TRUE(wait_until(5s, [&] { return metered(); }));
}

TEST_F(AudioDevicesPulseTest, SavedOutputAbsentAtStartOpensOnceItIsLoaded) {
  PluggedSink sink("late_test_sink", "LateTestSink");
  EXPECT_EQ(configure(kTestMic, sink.description()).error(), "audio_device_unavailable");
  EXPECT_FALSE(devices_running());
  ASSERT_TRUE(sink.plug().ok());
  EXPECT_TRUE(wait_until(15s, [&] { return devices_running(); }));
  EXPECT_TRUE(wait_until(5s, [&] { return played_on("late_test_sink"); }));
}

TEST_F(AudioDevicesPulseTest, UnknownDeviceAnswersItsCodeAndKeepsTheDevicesRunning) {
  ASSERT_TRUE(configure(std::nullopt, std::nullopt).ok());
  ASSERT_TRUE(wait_until(5s, [&] { return metered(); }));
  EXPECT_EQ(configure("No Such Microphone", std::nullopt).error(), "audio_device_unavailable");
  EXPECT_EQ(configure(std::nullopt, "testsink").error(), "audio_device_unavailable");
  EXPECT_TRUE(devices_running());
  engine_->capture_level_valid = false;
  EXPECT_TRUE(wait_until(2s, [&] { return metered(); })) << "the microphone still delivers";
}

// The first syllable is not cut: the output opens within the mixer's start threshold. The
// source's steps of constant value come back exact whatever the drift control's rate.
TEST_F(AudioDevicesPulseTest, ARemoteSourceArrivingOnAClosedOutputIsHeardWhole) {
  constexpr int kSteps = 30;
  const auto step_value = [](int step) { return std::int16_t(1000 + 37 * step); };
  ASSERT_TRUE(configure(std::nullopt, std::nullopt).ok());
  ASSERT_TRUE(wait_until(15s, [&] { return output_closed(); })) << "nothing needs the output";

  const Uuid network{{0x42}};
  engine_->apply_bus_settings(network, settings::BusSettings{});
  MonitorRecording recording("test_sink", 48000 * 3);
  ASSERT_TRUE(recording.wait_started(5s));
  // As a room's audio pump pushes: 10 ms at a time, at a device's pace. Silence follows, so that
  // the source's underrun at the end falls on it.
  auto next = std::chrono::steady_clock::now();
  for (int step = 0; step < kSteps + 3; ++step) {
    const std::vector<std::int16_t> block(480, step < kSteps ? step_value(step) : 0);
    {
      std::lock_guard lock(engine_->mixer()->lock);
      engine_->mixer()->mixer.push_source_samples(network, "peer-microphone", "peer", block);
    }
    std::this_thread::sleep_until(next += 10ms);
  }
  ASSERT_TRUE(recording.wait_full(10s));

  // Runs of one sample value; the samples between two steps are interpolated.
  std::vector<std::pair<std::int16_t, std::size_t>> runs;
  for (std::int16_t sample : recording.first_channel()) {
    if (sample == 0) continue;
    if (!runs.empty() && runs.back().first == sample) {
      ++runs.back().second;
    } else {
      runs.emplace_back(sample, 1);
    }
  }
  std::erase_if(runs, [](const auto& run) { return run.second < 100; });
  ASSERT_EQ(runs.size(), std::size_t(kSteps));
  // The first step is the one the opening could cut. A loaded machine may starve the device for a
  // moment later on, and the server then drops what came too late: later steps need only be there.
  EXPECT_NEAR(double(runs[0].second), 480.0, 8.0);
  for (int step = 0; step < kSteps; ++step) {
    EXPECT_EQ(runs[step].first, step_value(step)) << "step " << step;
  }
  EXPECT_TRUE(engine_->stream_demand().output_open());
  EXPECT_EQ(engine_->collect_mixer_diagnostics().dropped_samples, 0u);
}

TEST_F(AudioDevicesPulseTest, AClosedOutputComesBackOnTheDefaultSinkOfTheMoment) {
  PluggedSink sink("moved_test_sink", "MovedTestSink");
  ASSERT_TRUE(sink.plug().ok());
  ASSERT_TRUE(configure(std::nullopt, std::nullopt).ok());
  ASSERT_TRUE(wait_until(15s, [&] { return output_closed(); }));
  ASSERT_TRUE(pactl("set-default-sink moved_test_sink").ok());
  engine_->play_network_change_cue();
  EXPECT_TRUE(wait_until(5s, [&] { return played_on("moved_test_sink"); }));
  EXPECT_TRUE(pactl("set-default-sink test_sink").ok());
}

TEST_F(AudioDevicesPulseTest, AnOutputUnpluggedWhileClosedIsDownWhenNeededAndOpensOnceBack) {
  PluggedSink sink("gone_test_sink", "GoneTestSink");
  ASSERT_TRUE(sink.plug().ok());
  ASSERT_TRUE(wait_until(5s, [&] { return configure(kTestMic, sink.description()).ok(); }));
  ASSERT_TRUE(wait_until(15s, [&] { return output_closed(); }));
  ASSERT_TRUE(sink.unplug().ok());
  engine_->play_network_change_cue();
  ASSERT_TRUE(wait_until(5s, [&] { return diagnostics()["output"] == false; }));
  ASSERT_TRUE(sink.plug().ok());
  EXPECT_TRUE(wait_until(10s, [&] { return played_on("gone_test_sink"); }));
  EXPECT_TRUE(wait_until(5s, [&] { return diagnostics()["output"] == true; }));
}

}  // namespace
}  // namespace nubrel::audio_engine
