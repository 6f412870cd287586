#include "audio-engine/detail/stream_config.h"

#include <gtest/gtest.h>

namespace nubrel::audio_engine {
namespace {

using platform::sound::ConfigRange;
using platform::sound::Device;
using platform::sound::Direction;
using platform::sound::SampleFormat;
using platform::sound::StreamConfig;

struct ConfigCase {
  const char* what;
  Device device;
  StreamConfig chosen;
};

TEST(ChooseStreamConfig, PrefersTheDefaultThenTheFirstStreamableRange) {
  const ConfigCase cases[] = {
      {"streamable default kept at its own rate",
       {"Mic", Direction::input, StreamConfig{SampleFormat::i16, 2, 44100}, {{SampleFormat::f32, 1, 8000, 96000}}},
       {SampleFormat::i16, 2, 44100}},
      {"24-bit default falls back to a float range at 48 kHz",
       {"Mic", Direction::input, StreamConfig{SampleFormat::i24, 2, 96000},
        {{SampleFormat::i8, 2, 8000, 96000}, {SampleFormat::f32, 2, 8000, 96000}}},
       {SampleFormat::f32, 2, 48000}},
      {"range below 48 kHz gives its maximum",
       {"Mic", Direction::input, std::nullopt, {{SampleFormat::u16, 1, 8000, 44100}}},
       {SampleFormat::u16, 1, 44100}},
      {"range above 48 kHz gives its minimum",
       {"Out", Direction::output, std::nullopt, {{SampleFormat::f64, 2, 88200, 96000}}},
       {SampleFormat::f64, 2, 88200}},
      {"output default without channels skips to a range with channels",
       {"Out", Direction::output, StreamConfig{SampleFormat::f32, 0, 48000},
        {{SampleFormat::f32, 0, 8000, 96000}, {SampleFormat::u32, 6, 48000, 48000}}},
       {SampleFormat::u32, 6, 48000}},
  };
  for (const auto& c : cases) {
    auto chosen = choose_stream_config(c.device);
    ASSERT_TRUE(chosen.ok()) << c.what;
    EXPECT_EQ(*chosen, c.chosen) << c.what;
  }
}

TEST(ChooseStreamConfig, NothingStreamableFailsPerDirection) {
  Device microphone{"Mic", Direction::input, StreamConfig{SampleFormat::i24, 1, 48000},
                    {{SampleFormat::i64, 1, 8000, 48000}}};
  EXPECT_EQ(choose_stream_config(microphone).error(), "microphone_format_unavailable");
  Device output{"Out", Direction::output, StreamConfig{SampleFormat::i16, 0, 48000},
                {{SampleFormat::u8, 2, 8000, 48000}, {SampleFormat::f32, 0, 8000, 48000}}};
  EXPECT_EQ(choose_stream_config(output).error(), "output_format_unavailable");
}

}  // namespace
}  // namespace nubrel::audio_engine
