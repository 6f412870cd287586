// Producers and controls against the output callback on other threads; run under
// ThreadSanitizer by scripts/suites.d.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "audio-engine/audio_engine.h"
#include "audio-engine/testing/mixer_fixture.h"

namespace nubrel::audio_engine {
namespace {

using namespace testing;

TEST(RenderConcurrencyTest, PushingAndControllingWhileTheOutputRenders) {
  auto engine = create_audio_engine();
  auto render = make_output_callback(engine->mixer(), 2, 44100);
  std::atomic<bool> done = false;
  std::atomic<int> rendered = 0;

  std::thread output([&] {
    std::vector<float> buffer(882);
    while (!done) {
      render({platform::sound::SampleFormat::f32, buffer.data(), buffer.size()});
      ++rendered;
    }
  });
  std::thread producer([&] {
    auto frame = steady(480, kTenth);
    for (int i = 0; i < 600; ++i) {
      std::lock_guard lock(engine->mixer()->lock);
      engine->mixer()->mixer.push_source_samples(bus(std::uint8_t(i % 4)), "remote", "alice", frame);
    }
  });
  for (int i = 0; i < 200; ++i) {
    engine->publish_transmit_state(i % 2 ? TransmitTarget::to(bus(1)) : TransmitTarget::none());
    engine->apply_bus_settings(bus(std::uint8_t(i % 4)), settings::BusSettings{.priority = i % 3, .policy = settings::MixPolicy(i % 3)});
    engine->apply_participant_volume("alice", float(i % 5) / 2);
    if (i % 40 == 0) engine->play_network_change_cue();
  }
  producer.join();
  while (rendered < 100) std::this_thread::yield();
  done = true;
  output.join();
  EXPECT_GE(engine->collect_mixer_diagnostics().streams, 4u);
}

}  // namespace
}  // namespace nubrel::audio_engine
