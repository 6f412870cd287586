#include "audio-engine/detail/device_supervisor.h"

#include <gtest/gtest.h>

#include <thread>

#include "audio-engine/detail/audio_engine.h"
#include "base/uuid.h"
#include "platform/sound/testing/recording_sound_system.h"

namespace nubrel::audio_engine {
namespace {

using namespace std::chrono_literals;
using platform::sound::Direction;
using platform::sound::SampleFormat;
using platform::sound::StreamConfig;
using platform::sound::testing::OpenedStream;
using platform::sound::testing::RecordingSoundSystem;

platform::sound::Device device(std::string name, StreamConfig config) { return {std::move(name), Direction::input, config, {}}; }

class DeviceSupervisorTest : public testing::Test {
 protected:
  DeviceSupervisorTest() {
    sound_->set_devices(Direction::input,
                        {device("Mic A", {SampleFormat::f32, 1, 48000}),
                         device("Mic B", {SampleFormat::i16, 2, 44100})},
                        "Mic A");
    sound_->set_devices(Direction::output, {device("Speakers", {SampleFormat::u16, 2, 48000})}, "Speakers");
  }

  // Sends one request and answers whether the supervisor opened its devices.
  Status request(std::optional<std::string> input, std::optional<std::string> output = std::nullopt) {
    auto [reply, wait] = make_device_reply();
    supervisor_.serve({std::move(input), std::move(output), std::move(reply)});
    return *wait.wait_for(0ms);
  }

  std::vector<OpenedStream> running() const {
    std::vector<OpenedStream> running;
    for (const auto& stream : sound_->opened()) {
      if (stream.started && !stream.closed) running.push_back(stream);
    }
    return running;
  }

  // The running stream of that direction's device, or nothing.
  std::string device_on(Direction direction) const {
    for (const auto& stream : running()) {
      if (stream.direction == direction) return stream.device;
    }
    return "";
  }

  bool alive() const { return engine_->input_alive && engine_->output_alive; }

  void press_ptt() { engine_->set_ptt_target(TransmitTarget::to(parse_uuid("3a6f7e1c-0d2b-4c44-9d0e-5c1b2a3d4e5f").value())); }

  const DeviceSupervisor::Clock::time_point t0_{};
  std::shared_ptr<RecordingSoundSystem> sound_ = std::make_shared<RecordingSoundSystem>();
  std::shared_ptr<AudioEngine> engine_ = create_audio_engine();
  std::shared_ptr<CaptureQueue> frames_ = std::make_shared<CaptureQueue>();
  DeviceSupervisor supervisor_{engine_, sound_, frames_, t0_};
};

TEST_F(DeviceSupervisorTest, RequestsOpenTheNamedOrDefaultDevices) {
  struct Case {
    std::optional<std::string> input;
    const char* opened;  // null: refused
  };
  const Case cases[] = {{std::nullopt, "Mic A"}, {"", "Mic A"}, {"Mic B", "Mic B"},
                        {"mic b", nullptr},       {"Mic C", nullptr}};
  const char* last_opened = nullptr;
  for (const auto& c : cases) {
    auto outcome = request(c.input);
    if (c.opened == nullptr) {
      EXPECT_EQ(outcome.error(), "audio_device_unavailable") << *c.input;
    } else {
      ASSERT_TRUE(outcome.ok()) << c.opened;
      last_opened = c.opened;
    }
    auto streams = running();
    ASSERT_EQ(streams.size(), 2u) << "a refused name keeps the devices in use";
    EXPECT_EQ(streams[0].device, last_opened);
    EXPECT_EQ(streams[1].device, "Speakers");
    EXPECT_TRUE(alive());
  }
  EXPECT_EQ(request(std::nullopt, "Nowhere").error(), "audio_device_unavailable");
  EXPECT_EQ(running().size(), 2u);
  supervisor_.check_streams(t0_ + 60s);
  EXPECT_EQ(running()[0].device, "Mic B") << "no retry of the refused names";
}

TEST_F(DeviceSupervisorTest, StreamsCarryTheEngineCallbacks) {
  ASSERT_TRUE(request("Mic B").ok());
  // 44.1 kHz stereo: 441 device frames make one 10 ms frame once the resampler has its two samples.
  sound_->feed_input(std::vector<std::int16_t>(2 * 450, 16384));
  CaptureFrame frame;
  ASSERT_EQ(frames_->pop_for(0ms, frame), CaptureQueue::Wait::frame);
  EXPECT_EQ(frame[100], 16383);
  EXPECT_EQ(engine_->input_peak, 500u);
  auto output = sound_->pull_output<std::uint16_t>(960);
  EXPECT_EQ(output, std::vector<std::uint16_t>(960, 32768));
}

TEST_F(DeviceSupervisorTest, FailedStreamReopensWithTheLastNamesAtMostEveryInterval) {
  ASSERT_TRUE(request("Mic B").ok());
  supervisor_.check_streams(t0_ + 60s);
  EXPECT_EQ(sound_->opened().size(), 2u) << "healthy streams stay";

  sound_->fail_device("Mic B");
  EXPECT_FALSE(engine_->input_alive);
  EXPECT_TRUE(engine_->output_alive);
  press_ptt();
  supervisor_.check_streams(t0_ + 61s);
  EXPECT_FALSE(engine_->ptt_target().present);
  EXPECT_EQ(running().size(), 2u);
  EXPECT_EQ(device_on(Direction::input), "Mic B");
  EXPECT_EQ(sound_->opened().size(), 3u) << "the output played on";
  EXPECT_TRUE(alive());

  sound_->fail_device("Speakers");
  press_ptt();
  supervisor_.check_streams(t0_ + 62s);
  EXPECT_EQ(sound_->opened().size(), 3u) << "one attempt per interval";
  supervisor_.check_streams(t0_ + 63s);
  EXPECT_EQ(sound_->opened().size(), 4u);
  EXPECT_EQ(device_on(Direction::output), "Speakers");
  EXPECT_TRUE(engine_->ptt_target().present) << "the microphone ran on";
  EXPECT_TRUE(alive());
}

// Each device shows, and keeps, its own state: a microphone unplugged for a while takes nothing
// from the output.
TEST_F(DeviceSupervisorTest, AnUnpluggedMicrophoneLeavesTheOutputPlayingUntilItIsBack) {
  ASSERT_TRUE(request("Mic B").ok());
  const auto microphones = sound_->opened().size();
  sound_->fail_device("Mic B");
  sound_->set_devices(Direction::input, {device("Mic A", {SampleFormat::f32, 1, 48000})}, "Mic A");
  for (auto at : {t0_ + 2s, t0_ + 4s, t0_ + 6s}) supervisor_.check_streams(at);
  EXPECT_FALSE(engine_->input_alive);
  EXPECT_TRUE(engine_->output_alive);
  EXPECT_EQ(device_on(Direction::output), "Speakers");
  EXPECT_EQ(sound_->opened().size(), microphones) << "neither reopened nor stopped";

  sound_->set_devices(Direction::input, {device("Mic A", {SampleFormat::f32, 1, 48000}),
                                         device("Mic B", {SampleFormat::i16, 2, 44100})},
                      "Mic A");
  supervisor_.check_streams(t0_ + 8s);
  EXPECT_EQ(device_on(Direction::input), "Mic B");
  EXPECT_TRUE(alive());
}

TEST_F(DeviceSupervisorTest, RetriesTheNamesOfAFailedRequestUntilTheDeviceOpens) {
  ASSERT_TRUE(request(std::nullopt).ok());
  sound_->set_devices(Direction::input, {device("Mic C", {SampleFormat::i24, 1, 96000})});
  EXPECT_FALSE(request("Mic C").ok());
  EXPECT_EQ(device_on(Direction::input), "") << "the old microphone stopped first";
  EXPECT_EQ(device_on(Direction::output), "Speakers");
  supervisor_.check_streams(t0_ + 1s);
  supervisor_.check_streams(t0_ + 2s);
  EXPECT_FALSE(supervisor_.has_streams());
  sound_->set_devices(Direction::input, {device("Mic C", {SampleFormat::f64, 1, 96000})});
  supervisor_.check_streams(t0_ + 3s);
  EXPECT_FALSE(supervisor_.has_streams()) << "too soon after the last attempt";
  supervisor_.check_streams(t0_ + 4s);
  ASSERT_TRUE(supervisor_.has_streams());
  EXPECT_EQ(running().back().config, (StreamConfig{SampleFormat::f64, 1, 96000}));
}

TEST_F(DeviceSupervisorTest, WithoutWorkingStreamsAnAbsentNameIsKeptUntilItsDeviceIsPluggedIn) {
  const auto speakers = device("Speakers", {SampleFormat::u16, 2, 48000});
  const auto headset = device("Headset", {SampleFormat::f32, 2, 48000});
  const auto headphones = device("Headphones", {SampleFormat::i16, 2, 48000});

  // As at start, before any device has opened.
  EXPECT_EQ(request(std::nullopt, "Headset").error(), "audio_device_unavailable");
  supervisor_.check_streams(t0_ + 2s);
  EXPECT_FALSE(supervisor_.has_streams());
  sound_->set_devices(Direction::output, {speakers, headset}, "Speakers");
  supervisor_.check_streams(t0_ + 3s);
  EXPECT_FALSE(supervisor_.has_streams()) << "too soon after the last attempt";
  supervisor_.check_streams(t0_ + 4s);
  ASSERT_TRUE(supervisor_.has_streams());
  EXPECT_EQ(running()[1].device, "Headset");

  // A failed stream leaves nothing to keep either.
  sound_->fail_device("Headset");
  EXPECT_EQ(request(std::nullopt, "Headphones").error(), "audio_device_unavailable");
  EXPECT_EQ(device_on(Direction::output), "");
  EXPECT_EQ(device_on(Direction::input), "Mic A");
  sound_->set_devices(Direction::output, {speakers, headphones}, "Speakers");
  supervisor_.check_streams(t0_ + 6s);
  ASSERT_TRUE(supervisor_.has_streams());
  EXPECT_EQ(running()[1].device, "Headphones");
  EXPECT_TRUE(alive());
}

TEST_F(DeviceSupervisorTest, BeforeAnyRequestARestartOnlyClearsThePushToTalkTarget) {
  press_ptt();
  supervisor_.check_streams(t0_ + 1s);
  EXPECT_TRUE(engine_->ptt_target().present) << "within the interval after the thread started";
  supervisor_.check_streams(t0_ + 2s);
  EXPECT_FALSE(engine_->ptt_target().present);
  EXPECT_TRUE(sound_->opened().empty());
}

// The engine's owner stops the thread while a command still holds a sender.
TEST_F(DeviceSupervisorTest, ThreadStopsItsStreamsOnAStopWhileSendersRemain) {
  DeviceThread device = start_audio_device_thread(engine_, sound_, frames_);
  ASSERT_TRUE(select_audio_devices(*engine_, device.requests, std::nullopt, std::nullopt).ok());
  EXPECT_EQ(running().size(), 2u);
  const DeviceRequestSender still_held = device.requests;
  device.thread = {};
  EXPECT_TRUE(running().empty());
  EXPECT_EQ(select_audio_devices(*engine_, still_held, std::nullopt, std::nullopt).error(),
            "audio_device_unavailable");
}

TEST_F(DeviceSupervisorTest, ThreadServesSelectionsAndStopsItsStreamsWhenTheSendersAreGone) {
  auto [sender, receiver] = make_device_request_queue();
  std::thread thread(audio_device_supervisor, std::move(receiver), engine_, sound_, frames_, std::stop_token{});
  press_ptt();
  EXPECT_TRUE(select_audio_devices(*engine_, sender, std::nullopt, "Speakers").ok());
  EXPECT_FALSE(engine_->ptt_target().present);
  EXPECT_EQ(running().size(), 2u);
  EXPECT_EQ(select_audio_devices(*engine_, sender, "Nothing", std::nullopt).error(), "audio_device_unavailable");
  EXPECT_EQ(running().size(), 2u);
  ASSERT_TRUE(select_audio_devices(*engine_, sender, "Mic B", std::nullopt).ok());
  sender = {};
  thread.join();
  EXPECT_TRUE(running().empty());
  EXPECT_EQ(select_audio_devices(*engine_, sender, std::nullopt, std::nullopt).error(),
            "audio_device_unavailable");
}

TEST(SelectAudioDevices, GivesUpAfterItsLimitAndAnUnservedRequestAnswersUnavailable) {
  auto engine = create_audio_engine();
  auto [sender, receiver] = make_device_request_queue();
  EXPECT_EQ(select_audio_devices(*engine, sender, std::nullopt, std::nullopt, 1ms).error(),
            "audio_device_unavailable");
  auto [reply, wait] = make_device_reply();
  sender.send({std::nullopt, std::nullopt, std::move(reply)});
  { auto gone = std::move(receiver); }
  auto outcome = wait.wait_for(0ms);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->error(), "audio_device_unavailable");
}

}  // namespace
}  // namespace nubrel::audio_engine
