#include "platform/sound/sdl_sound_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/sound/testing/pulse_fixture.h"

namespace nubrel::platform::sound {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using namespace nubrel::platform::sound::testing;

constexpr std::size_t kRate = 48000;
constexpr std::array kFormats = {SampleFormat::i16, SampleFormat::i32, SampleFormat::u16,
                                 SampleFormat::u32, SampleFormat::f32, SampleFormat::f64};

class SdlSoundSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pulse_available()) GTEST_SKIP() << "needs the PulseAudio daemon of scripts/test-env";
    auto opened = open_sdl_sound_system();
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    system_ = std::move(*opened);
  }

  std::vector<std::string> names(Direction direction) {
    auto devices = system_->devices(direction);
    EXPECT_TRUE(devices.ok());
    std::vector<std::string> found;
    if (devices.ok()) {
      for (const auto& device : *devices) found.push_back(device.name);
    }
    return found;
  }

  std::unique_ptr<SoundStream> record(const std::string& device, StreamConfig config, Recorder& recorder) {
    auto stream = system_->open_input(device, config, [&](InputSamples s) { recorder.on_input(s); }, {});
    EXPECT_TRUE(stream.ok()) << device << ": " << stream.error().text();
    if (!stream.ok()) return nullptr;
    EXPECT_TRUE((*stream)->start().ok());
    return std::move(*stream);
  }

  std::unique_ptr<SoundSystem> system_;
};

TEST_F(SdlSoundSystemTest, ListsTheDaemonsDevicesByNameInAStableOrder) {
  auto outputs = names(Direction::output);
  auto inputs = names(Direction::input);
  EXPECT_THAT(outputs, Contains(kTestSink));
  EXPECT_THAT(inputs, Contains(kTestMic));
  EXPECT_THAT(inputs, Contains(kTestSinkMonitor));
  EXPECT_EQ(names(Direction::output), outputs);
  EXPECT_EQ(names(Direction::input), inputs);

  auto sink = system_->devices(Direction::output);
  ASSERT_TRUE(sink.ok());
  for (const auto& device : *sink) {
    if (device.name != kTestSink) continue;
    ASSERT_TRUE(device.default_config.has_value());
    EXPECT_EQ(*device.default_config, (StreamConfig{SampleFormat::i16, 2, 48000}));
    ASSERT_FALSE(device.supported.empty());
    EXPECT_EQ(device.supported.front().channels, 2);
  }
}

TEST_F(SdlSoundSystemTest, DefaultDevicesOpenAtTheirDefaultConfiguration) {
  auto input = system_->default_device(Direction::input);
  auto output = system_->default_device(Direction::output);
  ASSERT_TRUE(input.ok() && input->has_value());
  ASSERT_TRUE(output.ok() && output->has_value());
  EXPECT_EQ((*input)->name, kTestMic);
  EXPECT_EQ((*output)->name, kTestSink);
  ASSERT_TRUE((*input)->default_config && (*output)->default_config);

  StreamConfig in_config = *(*input)->default_config;
  Recorder recorder(kRate / 10, in_config.channels);
  auto capture = record((*input)->name, in_config, recorder);
  ToneWriter tone((*output)->default_config->channels, (*output)->default_config->rate);
  auto playback = system_->open_output((*output)->name, *(*output)->default_config,
                                       [&](OutputSamples s) { tone.on_output(s); }, {});
  ASSERT_TRUE(playback.ok());
  ASSERT_TRUE((*playback)->start().ok());
  EXPECT_TRUE(recorder.wait_full(5s));
  EXPECT_TRUE(wait_until(5s, [&] { return tone.callbacks() > 0; }));
}

TEST_F(SdlSoundSystemTest, TheMicrophoneToneArrivesAtItsLevelInEverySampleFormat) {
  for (auto format : kFormats) {
    SCOPED_TRACE(sample_format_name(format));
    Recorder recorder(kRate / 2, 1);
    auto capture = record(kTestMic, {format, 1, 48000}, recorder);
    ASSERT_TRUE(recorder.wait_full(5s));
    EXPECT_NEAR(rms_dbfs(recorder.tail(kRate / 5)), kToneRmsDbfs, 0.2);
  }
}

TEST_F(SdlSoundSystemTest, WhatTheOutputWritesReachesTheSinkMonitorInEverySampleFormat) {
  for (auto format : kFormats) {
    SCOPED_TRACE(sample_format_name(format));
    ToneWriter tone(2, 48000);
    auto playback = system_->open_output(kTestSink, {format, 2, 48000},
                                         [&](OutputSamples s) { tone.on_output(s); }, {});
    ASSERT_TRUE(playback.ok());
    ASSERT_TRUE((*playback)->start().ok());
    // A fresh stream on the null sink can take a while to get its first callbacks; record only
    // once the tone flows, so the measured tail holds no start-up silence.
    ASSERT_TRUE(wait_until(5s, [&] { return tone.callbacks() > 0; }));
    Recorder recorder(kRate, 2);
    auto capture = record(kTestSinkMonitor, {SampleFormat::f32, 2, 48000}, recorder);
    ASSERT_TRUE(recorder.wait_full(5s));
    // 20 ms holds a whole number of the tone's periods.
    EXPECT_NEAR(loudest_window_rms_dbfs(recorder.tail(kRate / 2), kRate / 50), kToneRmsDbfs, 0.2);
  }
}

TEST_F(SdlSoundSystemTest, UnknownNamesAndFormatsAreRefused) {
  auto missing = system_->open_output("testsink", {SampleFormat::f32, 2, 48000}, [](OutputSamples) {}, {});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "audio_device_disconnected");
  auto format = system_->open_output(kTestSink, {SampleFormat::i24, 2, 48000}, [](OutputSamples) {}, {});
  ASSERT_FALSE(format.ok());
  EXPECT_EQ(format.error(), "audio_format_unsupported");
}

TEST_F(SdlSoundSystemTest, AnUnpluggedDeviceFailsItsStreamAndIsFoundAgainWhenReplugged) {
  PluggedSink sink("plug_sink", "PlugSink");
  ASSERT_TRUE(sink.plug().ok());
  auto listed = [&] {
    auto outputs = names(Direction::output);
    return std::find(outputs.begin(), outputs.end(), sink.description()) != outputs.end();
  };
  ASSERT_TRUE(wait_until(5s, listed));

  std::atomic<int> errors = 0;
  ToneWriter tone(2, 48000);
  auto open = [&] {
    return system_->open_output(sink.description(), {SampleFormat::f32, 2, 48000},
                                [&](OutputSamples s) { tone.on_output(s); }, [&](const ErrorCode&) { ++errors; });
  };
  auto first = open();
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE((*first)->start().ok());
  ASSERT_TRUE(wait_until(5s, [&] { return tone.callbacks() > 0; }));

  ASSERT_TRUE(sink.unplug().ok());
  EXPECT_TRUE(wait_until(5s, [&] { return errors == 1; }));
  EXPECT_TRUE(wait_until(5s, [&] { return !listed(); }));
  first->reset();

  ASSERT_TRUE(sink.plug().ok());
  ASSERT_TRUE(wait_until(5s, listed));
  auto second = open();
  ASSERT_TRUE(second.ok()) << second.error().text();
  ASSERT_TRUE((*second)->start().ok());
  std::size_t before = tone.callbacks();
  EXPECT_TRUE(wait_until(5s, [&] { return tone.callbacks() > before; }));
  EXPECT_EQ(errors, 1);
}

}  // namespace
}  // namespace nubrel::platform::sound
