#include "app/audio_engine_adapter.h"

#include <gtest/gtest.h>

namespace nubrel::app {
namespace {

// The page, the overlay and diagnostics read the rule, never the raw level the voice session set.
TEST(AudioEngineAdapter, ConnectionQualityIsOneWithoutASessionAndClampedWithOne) {
  struct Case {
    bool session;
    std::uint32_t raw;
    int expected;
  };
  const Case cases[] = {{false, 3, 1}, {false, 0, 1}, {true, 0, 1}, {true, 1, 1},
                        {true, 2, 2},  {true, 3, 3},  {true, 7, 3}};
  auto engine = audio_engine::create_audio_engine();
  auto sessions = std::make_shared<audio_engine::GuardedSessions>();
  AudioEngineAdapter adapter(engine, audio_engine::make_device_request_queue().first, sessions);
  const AudioLevels& levels = adapter;
  AudioEnginePort& port = adapter;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "session " << c.session << ", raw " << c.raw);
    sessions->sessions.clear();
    if (c.session) sessions->sessions[Uuid{}] = audio_engine::VoiceSession{};
    engine->quality_level = c.raw;
    EXPECT_EQ(levels.connection_quality_level(), c.expected);
    EXPECT_EQ(port.connection_quality_level(), c.expected);
  }
}

}  // namespace
}  // namespace nubrel::app
