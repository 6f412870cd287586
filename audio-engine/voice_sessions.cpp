#include "audio-engine/detail/voice_sessions.h"

#include <algorithm>

namespace nubrel::audio_engine {

bool can_transmit_on(const AudioEngine& engine, GuardedSessions& sessions, const Uuid& network) {
  {
    std::lock_guard lock(sessions.lock);
    const auto it = sessions.sessions.find(network);
    if (it == sessions.sessions.end() || !it->second.microphone.source) return false;
  }
  return engine.input_alive.load(std::memory_order_relaxed) && !engine.microphone_muted();
}

namespace {

bool is_live(const VoiceSession& session) {
  return session.room && session.room->connection_state() != platform::livekit::ConnectionState::disconnected;
}

}  // namespace

bool holds_live_room(GuardedSessions& sessions, const Uuid& network) {
  std::lock_guard lock(sessions.lock);
  const auto it = sessions.sessions.find(network);
  return it != sessions.sessions.end() && is_live(it->second);
}

std::map<Uuid, std::size_t> room_head_counts(GuardedSessions& sessions) {
  std::lock_guard lock(sessions.lock);
  std::map<Uuid, std::size_t> counts;
  for (const auto& [network, session] : sessions.sessions) {
    if (is_live(session)) counts[network] = session.room->remote_participants().size() + 1;
  }
  return counts;
}

ConnectionQuality connection_quality_level(const AudioEngine& engine, GuardedSessions& sessions) {
  std::lock_guard lock(sessions.lock);
  if (sessions.sessions.empty()) return 1;
  const std::uint32_t level = engine.quality_level.load(std::memory_order_relaxed);
  return static_cast<ConnectionQuality>(std::clamp<std::uint32_t>(level, 1, 3));
}

}  // namespace nubrel::audio_engine
