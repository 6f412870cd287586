#include "audio-engine/detail/device_supervisor.h"

#include <gtest/gtest.h>

#include <thread>

#include "audio-engine/detail/audio_engine.h"
#include "base/uuid.h"
#include "platform/sound/testing/pulse_fixture.h"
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

class DeviceSupervisorTest : public ::testing::Test {
 protected:
  DeviceSupervisorTest() {
    sound_->set_devices(Direction::input,
                        {device("Mic A", {SampleFormat::f32, 1, 48000}),
                         device("Mic B", {SampleFormat::i16, 2, 44100})},
                        "Mic A");
    sound_->set_devices(Direction::output, {device("Speakers", {SampleFormat::u16, 2, 48000})}, "Speakers");
    // Unless a test says otherwise, the microphone test needs both streams.
    demand().set_microphone_test(true);
  }

  StreamDemand& demand() { return engine_->stream_demand(); }

  // Whatever the output still had to play, then more than the hold of silence.
  void play_out() {
    for (std::uint32_t block = 0; block < kOutputHoldBlocks + 50; ++block)
      sound_->pull_output<std::uint16_t>(960);
  }

  // With nothing needing either stream any more, looks until both have closed.
  void let_streams_close(DeviceSupervisor::Clock::time_point& now) {
    play_out();
    for (int look = 0; look < 2; ++look) supervisor_.check_streams(now += kDeviceIdleWait);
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

// A need opens a closed stream at once (the wake's look); its end closes the microphone at the next
// look, and the output once it has played nothing and got no push for the hold.
TEST_F(DeviceSupervisorTest, EachStreamRunsOnlyWhileSomethingNeedsIt) {
  using Step = std::function<void(AudioEngine&, DeviceSupervisor::Clock::time_point)>;
  const Uuid network = parse_uuid("3a6f7e1c-0d2b-4c44-9d0e-5c1b2a3d4e5f").value();
  struct Case {
    const char* need;
    Step start;
    Step end;
    bool input;
    bool output;
  };
  const Case cases[] = {
      {"a room that may carry the microphone",
       [](AudioEngine& e, auto) { e.stream_demand().set_transmit_rooms(true); },
       [](AudioEngine& e, auto) { e.stream_demand().set_transmit_rooms(false); }, true, false},
      {"voice activation",
       [&](AudioEngine& e, auto) { e.set_voice_activation_network(TransmitTarget::to(network)); },
       [](AudioEngine& e, auto) { e.set_voice_activation_network(TransmitTarget::none()); }, true,
       false},
      {"the microphone test",
       [](AudioEngine& e, auto) { e.stream_demand().set_microphone_test(true); },
       [](AudioEngine& e, auto) { e.stream_demand().set_microphone_test(false); }, true, true},
      {"a meter read, held for a second",
       [](AudioEngine& e, auto now) { e.stream_demand().meter_read(now); },
       [](AudioEngine&, auto) {}, true, false},
      {"the network-change cue", [](AudioEngine& e, auto) { e.play_network_change_cue(); },
       [](AudioEngine&, auto) {}, false, true},
  };
  ASSERT_TRUE(request(std::nullopt).ok());
  demand().set_microphone_test(false);
  auto now = t0_ + 10s;
  let_streams_close(now);
  ASSERT_TRUE(running().empty()) << "nothing needs either stream";
  EXPECT_TRUE(alive()) << "closed for want of use, both devices still count as working";
  EXPECT_FALSE(demand().input_open() || demand().output_open());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.need);
    c.start(*engine_, now);
    supervisor_.adjust_streams(now);
    EXPECT_EQ(device_on(Direction::input), c.input ? "Mic A" : "");
    EXPECT_EQ(device_on(Direction::output), c.output ? "Speakers" : "");
    EXPECT_EQ(demand().input_open(), c.input);
    EXPECT_EQ(demand().output_open(), c.output);
    c.end(*engine_, now);
    let_streams_close(now);
    EXPECT_TRUE(running().empty());
  }
}

TEST_F(DeviceSupervisorTest, AnOutputThatGotAPushSinceTheLastLookStaysOpen) {
  ASSERT_TRUE(request(std::nullopt).ok());
  demand().set_microphone_test(false);
  auto now = t0_ + 10s;
  // Below the start threshold: the source never plays, and the silence counts on.
  const auto push_trickle = [&] {
    std::lock_guard lock(engine_->mixer()->lock);
    engine_->mixer()->mixer.push_source_samples(Uuid{{9}}, "trickle", std::nullopt,
                                                std::vector<std::int16_t>(480, 1000));
  };
  for (int look = 0; look < 3; ++look) {
    push_trickle();
    play_out();
    supervisor_.check_streams(now += kDeviceIdleWait);
    EXPECT_EQ(device_on(Direction::output), "Speakers") << "look " << look;
  }
  supervisor_.check_streams(now += kDeviceIdleWait);
  EXPECT_EQ(device_on(Direction::output), "") << "the hold has passed since the last push was seen";
}

TEST_F(DeviceSupervisorTest, AClosedStreamComesBackOnTheDefaultDeviceOfTheMomentItIsNeeded) {
  ASSERT_TRUE(request(std::nullopt).ok());
  demand().set_microphone_test(false);
  auto now = t0_ + 10s;
  let_streams_close(now);
  ASSERT_TRUE(running().empty());
  sound_->set_devices(Direction::input,
                      {device("Mic A", {SampleFormat::f32, 1, 48000}),
                       device("Mic B", {SampleFormat::i16, 2, 44100})},
                      "Mic B");
  sound_->set_devices(Direction::output,
                      {device("Speakers", {SampleFormat::u16, 2, 48000}),
                       device("Headset", {SampleFormat::f32, 2, 48000})},
                      "Headset");
  demand().meter_read(now);
  engine_->play_network_change_cue();
  supervisor_.adjust_streams(now);
  EXPECT_EQ(device_on(Direction::input), "Mic B");
  EXPECT_EQ(device_on(Direction::output), "Headset");
  EXPECT_TRUE(alive());
}

TEST_F(DeviceSupervisorTest, ANamedDeviceUnpluggedWhileItsStreamIsClosedIsDownUntilItIsBack) {
  ASSERT_TRUE(request("Mic B").ok());
  demand().set_microphone_test(false);
  auto now = t0_ + 10s;
  let_streams_close(now);
  const auto opened = sound_->opened().size();
  sound_->set_devices(Direction::input, {device("Mic A", {SampleFormat::f32, 1, 48000})}, "Mic A");
  supervisor_.check_streams(now += kDeviceIdleWait);
  EXPECT_FALSE(engine_->input_alive) << "the closed stream's device is looked up";
  EXPECT_TRUE(engine_->output_alive);
  demand().meter_read(now);
  supervisor_.adjust_streams(now);
  supervisor_.check_streams(now += kDeviceIdleWait);
  EXPECT_EQ(sound_->opened().size(), opened) << "not on another microphone";
  EXPECT_EQ(supervisor_.next_look(now), now + kDeviceIdleWait)
      << "a device that is down is looked for";

  sound_->set_devices(Direction::input,
                      {device("Mic A", {SampleFormat::f32, 1, 48000}),
                       device("Mic B", {SampleFormat::i16, 2, 44100})},
                      "Mic A");
  demand().meter_read(now += kDeviceIdleWait);
  supervisor_.check_streams(now);
  EXPECT_EQ(device_on(Direction::input), "Mic B");
  EXPECT_TRUE(alive());
}

TEST_F(DeviceSupervisorTest, WithoutAStreamRunningOrDownTheThreadWaitsWithoutALimit) {
  EXPECT_EQ(supervisor_.next_look(t0_), std::nullopt) << "before any request";
  ASSERT_TRUE(request(std::nullopt).ok());
  EXPECT_EQ(supervisor_.next_look(t0_), t0_ + kDeviceIdleWait);
  demand().set_microphone_test(false);
  auto now = t0_ + 10s;
  let_streams_close(now);
  EXPECT_EQ(supervisor_.next_look(now), std::nullopt);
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

TEST_F(DeviceSupervisorTest, ThreadClosesAndOpensTheMicrophoneAsItsNeedEndsAndComes) {
  DeviceThread device = start_audio_device_thread(engine_, sound_, frames_);
  ASSERT_TRUE(select_audio_devices(*engine_, device.requests, std::nullopt, std::nullopt).ok());
  demand().set_microphone_test(false);
  ASSERT_TRUE(platform::sound::testing::wait_until(
      5s, [&] { return device_on(Direction::input).empty(); }));
  EXPECT_EQ(device_on(Direction::output), "Speakers") << "it has not been silent for long";
  demand().set_transmit_rooms(true);
  EXPECT_TRUE(platform::sound::testing::wait_until(
      5s, [&] { return device_on(Direction::input) == "Mic A"; }));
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
