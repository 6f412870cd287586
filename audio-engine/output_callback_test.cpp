#include "audio-engine/detail/output_callback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio-engine/testing/mixer_fixture.h"
#include "platform/sound/testing/recording_sound_system.h"

namespace nubrel::audio_engine {
namespace {

using namespace testing;
using platform::sound::SampleFormat;
using platform::sound::testing::RecordingSoundSystem;

TEST(OutputCallbackTest, ConvertsMixedValuesToEveryIntegerFormat) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x;
    std::int16_t i16;
    std::uint16_t u16;
    std::int32_t i32;
    std::uint32_t u32;
  };
  for (auto c : {Case{0.0f, 0, 32768, 0, 2147483648u},
                 Case{1.0f, 32767, 65535, 2147483647, 4294967295u},
                 Case{-1.0f, -32768, 0, -2147483647 - 1, 0},
                 Case{0.5f, 16384, 49152, 1073741824, 3221225472u},
                 Case{-0.25f, -8192, 24576, -536870912, 1610612736u},
                 Case{0.00002f, 0, 32768, 42949, 2147526597u},
                 Case{-0.00002f, 0, 32768, -42949, 2147440699u},
                 Case{4.0f, 32767, 65535, 2147483647, 4294967295u},
                 Case{nan, 0, 32768, 0, 2147483648u}}) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(to_i16(c.x), c.i16);
    EXPECT_EQ(to_u16(c.x), c.u16);
    EXPECT_EQ(to_i32(c.x), c.i32);
    EXPECT_EQ(to_u32(c.x), c.u32);
  }
}

class OutputStreamTest : public ::testing::Test {
 protected:
  OutputStreamTest() {
    system_.set_devices(platform::sound::Direction::output, {platform::sound::Device{"Speakers"}});
    // Left at half of the right: pan 0.5 on a steady tenth.
    mixer_->mixer.set_bus_settings(bus(1), settings::BusSettings{.pan = 0.5f});
  }

  void refill() { mixer_->mixer.push_source_samples(bus(1), "a", std::nullopt, steady(kSourceCapacity, kTenth)); }

  std::unique_ptr<platform::sound::SoundStream> open(SampleFormat format, std::uint16_t channels, std::uint32_t rate) {
    auto stream = system_.open_output("Speakers", {format, channels, rate},
                                      make_output_callback(mixer_, channels, rate), {});
    EXPECT_TRUE(stream.ok());
    EXPECT_TRUE((*stream)->start().ok());
    return std::move(*stream);
  }

  // Every device frame of a pulled buffer, as expected for that channel count.
  template <class T>
  void expect_frames(const std::vector<T>& buffer, std::uint16_t channels, T left, T right, T silence) {
    for (std::size_t i = 0; i < buffer.size(); ++i) {
      std::size_t channel = i % channels;
      T expected = channel == 0 ? left : channel == 1 ? right : silence;
      ASSERT_EQ(buffer[i], expected) << "sample " << i << " channel " << channel;
    }
  }

  template <class T>
  void check(SampleFormat format, T left, T right, T silence) {
    for (std::uint16_t channels : {1, 2, 6}) {
      for (std::uint32_t rate : {44100u, 48000u}) {
        SCOPED_TRACE(::testing::Message() << platform::sound::sample_format_name(format) << " " << channels << " ch "
                                          << rate << " Hz");
        refill();
        auto stream = open(format, channels, rate);
        // 25 ms with a partial frame at the end, which stays silent.
        auto buffer = system_.pull_output<T>(std::size_t(rate / 40) * channels + channels - 1);
        std::size_t whole = buffer.size() - (channels - 1);
        expect_frames(std::vector<T>(buffer.begin(), buffer.begin() + std::ptrdiff_t(whole)), channels, left,
                      right, silence);
        for (std::size_t i = whole; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], silence);
      }
    }
  }

  RecordingSoundSystem system_;
  std::shared_ptr<GuardedMixer> mixer_ = std::make_shared<GuardedMixer>();
  float left_ = 0.5f * kTenthLevel;
  float right_ = kTenthLevel;
};

TEST_F(OutputStreamTest, EveryFormatChannelCountAndRateGetsLeftRightAndSilence) {
  check<std::int16_t>(SampleFormat::i16, to_i16(left_), to_i16(right_), 0);
  check<std::uint16_t>(SampleFormat::u16, to_u16(left_), to_u16(right_), 32768);
  check<std::int32_t>(SampleFormat::i32, to_i32(left_), to_i32(right_), 0);
  check<std::uint32_t>(SampleFormat::u32, to_u32(left_), to_u32(right_), 2147483648u);
  check<float>(SampleFormat::f32, left_, right_, 0.0f);
  check<double>(SampleFormat::f64, double(left_), double(right_), 0.0);
}

// Producers and controls hold the mixer lock; the output keeps playing meanwhile. Only a second
// stream rendering at the same moment (a device switch) is left silent.
TEST_F(OutputStreamTest, TheMixerLockSilencesNothingAndAnOverlappingStreamPlaysSilence) {
  auto i16 = open(SampleFormat::i16, 2, 48000);
  auto u32 = open(SampleFormat::u32, 2, 48000);
  refill();
  {
    std::lock_guard held(mixer_->lock);
    EXPECT_EQ(system_.pull_output<std::int16_t>(960)[1], to_i16(right_));
    EXPECT_EQ(system_.pull_output<std::uint32_t>(960)[1], to_u32(right_));
  }

  std::size_t buffered = mixer_->mixer.source(bus(1), "a")->buffer.size();
  ASSERT_FALSE(mixer_->rendering.test_and_set());
  for (auto sample : system_.pull_output<std::int16_t>(960)) ASSERT_EQ(sample, 0);
  for (auto sample : system_.pull_output<std::uint32_t>(960)) ASSERT_EQ(sample, 2147483648u);
  EXPECT_EQ(mixer_->mixer.source(bus(1), "a")->buffer.size(), buffered);
  mixer_->rendering.clear();

  EXPECT_EQ(system_.pull_output<std::int16_t>(960)[1], to_i16(right_));
  EXPECT_LT(mixer_->mixer.source(bus(1), "a")->buffer.size(), buffered);
}

TEST_F(OutputStreamTest, A44100HzDeviceInterpolatesTheMixedStream) {
  // A ramp rising by one step per 48 kHz sample, so interpolation shows in every value.
  std::vector<std::int16_t> ramp(kSourceCapacity);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = std::int16_t(i);
  mixer_->mixer.push_source_samples(bus(2), "ramp", std::nullopt, ramp);

  auto stream = open(SampleFormat::f32, 1, 44100);
  auto buffer = system_.pull_output<float>(441);
  // The source plays 1 % fast while it holds more than 72 ms; the device reads 48000 / 44100.
  for (std::size_t n = 1; n < buffer.size(); ++n) {
    EXPECT_NEAR((buffer[n] - buffer[n - 1]) * 32768.0f, 1.01 * 48000.0 / 44100.0, 1e-2) << n;
  }
}

TEST_F(OutputStreamTest, ASourceStartingAfterSilentBuffersPlaysFromItsFirstSample) {
  auto stream = open(SampleFormat::f32, 1, 44100);
  for (int i = 0; i < 5; ++i) {
    for (float sample : system_.pull_output<float>(441)) ASSERT_EQ(sample, 0.0f);
  }
  std::vector<std::int16_t> ramp(kSourceCapacity);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = std::int16_t(i + 1);
  mixer_->mixer.push_source_samples(bus(2), "ramp", std::nullopt, ramp);

  auto buffer = system_.pull_output<float>(882);
  auto first = std::find_if(buffer.begin(), buffer.end(), [](float x) { return x != 0.0f; });
  ASSERT_NE(first, buffer.end());
  EXPECT_LE(*first * 32768.0f, 2.0f) << "the ramp's first samples were skipped";
  for (auto at = first + 1; at != buffer.end(); ++at) {
    EXPECT_NEAR((*at - *(at - 1)) * 32768.0f, 1.01 * 48000.0 / 44100.0, 1e-2);
  }
}

}  // namespace
}  // namespace nubrel::audio_engine
