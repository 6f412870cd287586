// The engine's roles over an engine and voice sessions a test built itself: no sound system and
// no threads of the engine's own.
#pragma once

#include <memory>

#include "audio-engine/detail/started_engine.h"

namespace nubrel::audio_engine::testing {

inline std::shared_ptr<StartedEngine> engine_roles_over(std::shared_ptr<AudioEngine> engine,
                                                        std::shared_ptr<GuardedSessions> sessions) {
  EngineParts parts;
  parts.engine = std::move(engine);
  parts.sessions = std::move(sessions);
  return std::make_shared<StartedEngine>(std::move(parts));
}

}  // namespace nubrel::audio_engine::testing
