// What the engine answers with until the subsystems that own these parts plug in their own. Each
// says which subsystem replaces it.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <vector>

#include "audio-engine/detail/audio_commands.h"
#include "audio-engine/detail/voice_sessions.h"
#include "base/result.h"
#include "settings/event_records.h"

namespace nubrel::audio_engine {

// Replaced by the voice room session: no room is joined, and the reconcile goes on.
Status standin_connect_voice();

// Replaced by the voice room session: there are no rooms to leave.
boost::asio::awaitable<void> standin_disconnect_voice();

// Replaced by the voice room session's statistics: none for the telemetry report.
boost::asio::awaitable<std::vector<settings::NetworkDiagnostics>> standin_session_stats();

// Replaced by the voice room session's statistics: none for the diagnostics snapshot, and the
// quality follows the sessions the engine holds.
class StandinSessionStats final : public VoiceSessionStats {
 public:
  StandinSessionStats(const AudioEngine& engine, GuardedSessions& sessions) : engine_(engine), sessions_(sessions) {}
  boost::asio::awaitable<std::vector<Json>> collect_session_stats() override { co_return std::vector<Json>{}; }
  ConnectionQuality connection_quality_level() override { return audio_engine::connection_quality_level(engine_, sessions_); }

 private:
  const AudioEngine& engine_;
  GuardedSessions& sessions_;
};

}  // namespace nubrel::audio_engine
