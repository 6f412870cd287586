// The engine's roles over an engine and voice sessions a test built itself: no sound system, no
// threads of the engine's own, and a voice room session that joins nothing, for tests whose rooms
// the engine's state holds already.
#pragma once

#include <memory>
#include <vector>

#include "audio-engine/detail/started_engine.h"

namespace nubrel::audio_engine::testing {

class NoVoiceRoomSession final : public VoiceRoomSession {
 public:
  boost::asio::awaitable<Status> connect_voice(settings::Preferences, service::NetworkList) override {
    co_return Status{};
  }
  boost::asio::awaitable<void> disconnect_voice() override { co_return; }
  void apply_network_settings(const settings::Preferences&) override {}
  boost::asio::awaitable<std::vector<settings::NetworkDiagnostics>> collect_session_stats() override {
    co_return std::vector<settings::NetworkDiagnostics>{};
  }
  void stop() override {}
};

inline std::shared_ptr<StartedEngine> engine_roles_over(std::shared_ptr<AudioEngine> engine,
                                                        std::shared_ptr<GuardedSessions> sessions) {
  EngineParts parts;
  parts.engine = std::move(engine);
  parts.sessions = std::move(sessions);
  return std::make_shared<StartedEngine>(std::move(parts), std::make_shared<NoVoiceRoomSession>());
}

}  // namespace nubrel::audio_engine::testing
