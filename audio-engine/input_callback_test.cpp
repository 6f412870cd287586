#include "audio-engine/detail/input_callback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace nubrel::audio_engine {
namespace {

struct Capture {
  explicit Capture(int rate, unsigned channels)
      : queue(std::make_shared<CaptureQueue>()), state(rate, channels, queue, dropped, peak) {}

  std::vector<std::int16_t> drain() {
    std::vector<std::int16_t> samples;
    CaptureFrame frame;
    while (queue->pop_for(std::chrono::milliseconds(0), frame) == CaptureQueue::Wait::frame) {
      samples.insert(samples.end(), frame.begin(), frame.end());
    }
    return samples;
  }

  std::atomic<std::uint64_t> dropped{0};
  std::atomic<std::uint32_t> peak{0};
  std::shared_ptr<CaptureQueue> queue;
  InputCallbackState state;
};

std::vector<float> stereo_tones(std::size_t frames, int rate) {
  std::vector<float> samples;
  for (std::size_t n = 0; n < frames; ++n) {
    const double t = static_cast<double>(n) / rate;
    samples.push_back(static_cast<float>(0.6 * std::sin(2 * M_PI * 440 * t)));
    samples.push_back(static_cast<float>(0.3 * std::sin(2 * M_PI * 1250 * t + 1.0)));
  }
  return samples;
}

TEST(InputCallback, StereoAt44100ResamplesTheChannelAverageAcrossOddChunks) {
  const int rate = 44100;
  const std::vector<float> input = stereo_tones(4410 * 2, rate);

  Capture whole(rate, 2);
  input_data_callback(whole.state, std::span<const float>(input));
  Capture chunked(rate, 2);
  const std::size_t chunk_frames[] = {1, 7, 113, 441, 3, 999, 57};
  std::size_t offset = 0;
  for (std::size_t i = 0; offset < input.size(); ++i) {
    const std::size_t count = std::min(chunk_frames[i % 7] * 2, input.size() - offset);
    input_data_callback(chunked.state, std::span<const float>(input).subspan(offset, count));
    offset += count;
  }

  const std::vector<std::int16_t> out = whole.drain();
  ASSERT_EQ(out.size(), 19u * 480);  // 0.2 s of input, less the unfinished last frame
  EXPECT_EQ(chunked.drain(), out);
  const double step = 44100.0 / 48000.0;
  for (std::size_t j = 0; j < out.size(); ++j) {
    const double position = j * step;
    const auto i = static_cast<std::size_t>(position);
    const double a = (input[2 * i] + input[2 * i + 1]) / 2.0;
    const double b = (input[2 * i + 2] + input[2 * i + 3]) / 2.0;
    const double expected = (a + (b - a) * (position - i)) * 32767.0;
    ASSERT_NEAR(out[j], expected, 1.0) << "sample " << j;
  }
}

TEST(InputCallback, IgnoresTrailingPartialDeviceFrame) {
  Capture capture(48000, 2);
  std::vector<std::int16_t> buffer(2 * 481 + 1, 16384);
  buffer.back() = -32768;
  input_data_callback(capture.state, std::span<const std::int16_t>(buffer));
  const std::vector<std::int16_t> out = capture.drain();
  ASSERT_EQ(out.size(), 480u);
  EXPECT_EQ(out.back(), 16383);
  EXPECT_EQ(capture.peak.load(), 500u);
}

// Through the stream's type-erased buffer, as the sound layer hands it over.
template <class Sample>
std::int16_t first_output(Sample value) {
  Capture capture(48000, 1);
  const std::vector<Sample> buffer(481, value);
  input_data_callback(capture.state, platform::sound::InputSamples{platform::sound::SampleFormatOf<Sample>::value,
                                                         buffer.data(), buffer.size()});
  return capture.drain().at(0);
}

TEST(InputCallback, EverySampleFormatScalesToSixteenBits) {
  EXPECT_EQ(first_output<float>(1.0f), 32767);
  EXPECT_EQ(first_output<float>(-1.0f), -32767);
  EXPECT_EQ(first_output<float>(2.5f), 32767);
  EXPECT_EQ(first_output<float>(-4.0f), -32767);
  EXPECT_EQ(first_output<double>(-0.25), -8191);
  EXPECT_EQ(first_output<std::int16_t>(16384), 16383);
  EXPECT_EQ(first_output<std::int16_t>(-32768), -32767);
  EXPECT_EQ(first_output<std::int32_t>(1 << 30), 16383);
  EXPECT_EQ(first_output<std::int32_t>(std::numeric_limits<std::int32_t>::min()), -32767);
  EXPECT_EQ(first_output<std::uint16_t>(49152), 16383);
  EXPECT_EQ(first_output<std::uint16_t>(0), -32767);
  EXPECT_EQ(first_output<std::uint16_t>(32768), 0);
  EXPECT_EQ(first_output<std::uint32_t>(3u << 30), 16383);
  EXPECT_EQ(first_output<std::uint32_t>(0u), -32767);
}

// A device or library that hands over NaN or infinities gives silence there, never an undefined
// conversion to 16 bits.
TEST(InputCallback, NonFiniteSamplesAreSilence) {
  Capture capture(48000, 1);
  std::vector<float> buffer(960, 0.5f);
  buffer[10] = std::numeric_limits<float>::quiet_NaN();
  buffer[20] = std::numeric_limits<float>::infinity();
  buffer[30] = -std::numeric_limits<float>::infinity();
  input_data_callback(capture.state, std::span<const float>(buffer));
  const auto samples = capture.drain();
  ASSERT_GE(samples.size(), 480u);
  EXPECT_EQ(std::count(samples.begin(), samples.end(), 0), 3);
  EXPECT_EQ(std::count(samples.begin(), samples.end(), 16383), static_cast<long>(samples.size()) - 3);
  EXPECT_EQ(capture.peak.load(), 500u);

  EXPECT_EQ(pcm16_sample(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(pcm16_sample(1e9), 32767);
  EXPECT_EQ(pcm16_sample(-1e9), -32768);
  EXPECT_EQ(pcm16_sample(123.7), 123);
}

TEST(InputCallback, FullQueueDropsAndCountsEveryFurtherFrame) {
  Capture capture(48000, 1);
  const std::vector<std::int16_t> buffer(480 * 131 + 1, 100);
  input_data_callback(capture.state, std::span<const std::int16_t>(buffer));
  EXPECT_EQ(capture.dropped.load(), 3u);
  EXPECT_EQ(capture.drain().size(), 480u * CaptureQueue::kCapacity);
}

TEST(InputCallback, PeakOfTheLastBuffer) {
  Capture capture(48000, 2);
  const std::vector<float> loud = {0.2f, -1.0f, 0.1f, 0.1f};
  input_data_callback(capture.state, std::span<const float>(loud));
  EXPECT_EQ(capture.peak.load(), 400u);
  input_data_callback(capture.state, std::span<const float>());
  EXPECT_EQ(capture.peak.load(), 0u);

  EXPECT_EQ(peak_to_millis(std::nanf("")), 0u);
  EXPECT_EQ(peak_to_millis(-0.5f), 0u);
  EXPECT_EQ(peak_to_millis(1e30f), std::numeric_limits<std::uint32_t>::max());
}

}  // namespace
}  // namespace nubrel::audio_engine
