#include "audio-engine/detail/voice_sessions.h"

#include <algorithm>

#include "base/error_codes.h"

namespace nubrel::audio_engine {

Status may_transmit_on(const AudioEngine& engine, GuardedSessions& sessions, const Uuid& network) {
  {
    std::lock_guard lock(sessions.lock);
    const auto it = sessions.sessions.find(network);
    if (it == sessions.sessions.end()) return error(errc::room_not_connected);
    if (!it->second.microphone.source) return error(errc::tx_denied);
    // A room coming back carries no voice until it is up again.
    const auto& room = it->second.room;
    if (room && room->connection_state() != platform::livekit::ConnectionState::connected) {
      return error(errc::room_not_connected);
    }
  }
  if (!engine.input_alive.load(std::memory_order_relaxed)) return error(errc::microphone_unavailable);
  if (engine.microphone_muted()) return error(errc::microphone_muted);
  return {};
}

void publish_transmit_rooms(AudioEngine& engine, GuardedSessions& sessions) {
  bool any = false;
  {
    std::lock_guard lock(sessions.lock);
    any = std::any_of(sessions.sessions.begin(), sessions.sessions.end(),
                      [](const auto& entry) { return entry.second.microphone.source != nullptr; });
  }
  engine.stream_demand().set_transmit_rooms(any);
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
  namespace lk = platform::livekit;
  std::lock_guard lock(sessions.lock);
  if (sessions.sessions.empty()) return 1;
  std::uint32_t level = std::clamp<std::uint32_t>(engine.quality_level.load(std::memory_order_relaxed), 1, 3);
  // The measurement grades the links; a room that dropped or is coming back since caps it now.
  bool any_live = false;
  for (const auto& [network, session] : sessions.sessions) {
    const auto state = session.room ? session.room->connection_state() : lk::ConnectionState::connected;
    if (state == lk::ConnectionState::disconnected) continue;
    any_live = true;
    if (state == lk::ConnectionState::reconnecting) level = std::min<std::uint32_t>(level, 2);
  }
  return static_cast<ConnectionQuality>(any_live ? level : 1);
}

}  // namespace nubrel::audio_engine
