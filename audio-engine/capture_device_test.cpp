#include <gtest/gtest.h>

#include <chrono>

#include "audio-engine/detail/capture_level.h"
#include "audio-engine/detail/input_callback.h"
#include "platform/sound/sdl_sound_system.h"
#include "platform/sound/testing/pulse_fixture.h"

namespace nubrel::audio_engine {
namespace {

using namespace std::chrono_literals;
namespace sound_testing = platform::sound::testing;

// The daemon's microphone plays its tone at 48 kHz mono; the stream asks for 44.1 kHz stereo,
// so the callback gets another rate and two channels from a real device.
TEST(CaptureDevice, TheMicrophoneToneBecomesFramesAtItsLevel) {
  if (!sound_testing::pulse_available()) GTEST_SKIP() << "needs the PulseAudio daemon";
  auto system = platform::sound::open_sdl_sound_system();
  ASSERT_TRUE(system.ok()) << system.error().text();

  std::atomic<std::uint64_t> dropped{0};
  std::atomic<std::uint32_t> peak{0};
  auto queue = std::make_shared<CaptureQueue>();
  InputCallbackState state(44100, 2, queue, dropped, peak);
  auto stream = (*system)->open_input(
      sound_testing::kTestMic, {platform::sound::SampleFormat::f32, 2, 44100},
      [&state](platform::sound::InputSamples samples) { input_data_callback(state, samples); }, {});
  ASSERT_TRUE(stream.ok()) << stream.error().text();
  ASSERT_TRUE((*stream)->start().ok());

  std::vector<float> levels;
  CaptureFrame frame;
  while (levels.size() < 50) {
    ASSERT_EQ(queue->pop_for(5s, frame), CaptureQueue::Wait::frame);
    levels.push_back(capture_level_dbfs(frame));
  }
  stream->reset();

  for (std::size_t i = 30; i < levels.size(); ++i) {
    EXPECT_NEAR(levels[i], sound_testing::kToneRmsDbfs, 0.3) << "frame " << i;
  }
  EXPECT_NEAR(peak.load(), sound_testing::kTonePeak * 1000, 5);
  EXPECT_EQ(dropped.load(), 0u);
}

}  // namespace
}  // namespace nubrel::audio_engine
