#include "audio-engine/detail/started_engine.h"

#include <gtest/gtest.h>

namespace nubrel::audio_engine {
namespace {

// The page, the overlay and diagnostics read the rule, never the raw level the voice session set.
TEST(StartedEngine, ConnectionQualityIsOneWithoutASessionAndClampedWithOne) {
  struct Case {
    bool session;
    std::uint32_t raw;
    int expected;
  };
  const Case cases[] = {{false, 3, 1}, {false, 0, 1}, {true, 0, 1}, {true, 1, 1},
                        {true, 2, 2},  {true, 3, 3},  {true, 7, 3}};
  EngineParts parts;
  parts.engine = create_audio_engine();
  parts.sessions = std::make_shared<GuardedSessions>();
  auto engine = parts.engine;
  auto sessions = parts.sessions;
  StartedEngine started(std::move(parts));
  const EngineLevels& levels = started;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "session " << c.session << ", raw " << c.raw);
    sessions->sessions.clear();
    if (c.session) sessions->sessions[Uuid{}] = VoiceSession{};
    engine->quality_level = c.raw;
    EXPECT_EQ(levels.connection_quality_level(), c.expected);
  }
}

}  // namespace
}  // namespace nubrel::audio_engine
