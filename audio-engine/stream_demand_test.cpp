#include "audio-engine/detail/stream_demand.h"

#include <gtest/gtest.h>

#include <functional>

namespace nubrel::audio_engine {
namespace {

using namespace std::chrono_literals;
using Clock = StreamDemand::Clock;

// The device thread is woken when a need starts for a closed stream, not at the pace of the
// meters' reads and the rooms' pushes.
TEST(StreamDemand, WakesTheDeviceThreadWhenANeedStartsForAClosedStream) {
  StreamDemand demand;
  int wakes = 0;
  demand.wake_with([&] { ++wakes; });
  const Clock::time_point t{100s};
  struct Step {
    const char* what;
    std::function<void()> act;
    int wakes;
    bool output;
  };
  const Step steps[] = {
      {"a meter read with the microphone closed", [&] { demand.meter_read(t); }, 1, false},
      {"reads within the hold", [&] { demand.meter_read(t + 500ms); }, 1, false},
      {"a read after the hold", [&] { demand.meter_read(t + 2s); }, 2, false},
      {"the microphone opened", [&] { demand.set_open(true, false); }, 2, false},
      {"a read after the hold, microphone open", [&] { demand.meter_read(t + 4s); }, 2, false},
      {"a push into the closed output", [&] { demand.sound_arrived(); }, 3, true},
      {"more pushes while it opens", [&] { demand.sound_arrived(); }, 3, true},
      {"the output opened", [&] { demand.set_open(true, true); }, 3, false},
      {"a push into the open output", [&] { demand.sound_arrived(); }, 3, false},
      {"both closed", [&] { demand.set_open(false, false); }, 3, false},
      {"a room that may carry the microphone", [&] { demand.set_transmit_rooms(true); }, 4, false},
      {"the same again", [&] { demand.set_transmit_rooms(true); }, 4, false},
      {"no such room", [&] { demand.set_transmit_rooms(false); }, 5, false},
      {"voice activation", [&] { demand.set_voice_activation(true); }, 6, false},
      {"voice activation off", [&] { demand.set_voice_activation(false); }, 7, false},
      {"the microphone test", [&] { demand.set_microphone_test(true); }, 8, true},
      {"the microphone test off", [&] { demand.set_microphone_test(false); }, 9, false},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(wakes, step.wakes) << step.what;
    EXPECT_EQ(demand.output_wanted(), step.output) << step.what;
  }
  EXPECT_TRUE(demand.input_wanted(t + 4s + kMeterHold - 1ms));
  EXPECT_FALSE(demand.input_wanted(t + 4s + kMeterHold)) << "the last read's hold has passed";
  EXPECT_EQ(demand.sound_pushes(), 3u);
}

}  // namespace
}  // namespace nubrel::audio_engine
