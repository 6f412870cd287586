// The engine's voice side: the audio engine, its voice-session table, the room client and the
// call-quality cache. Room connections, the event loops and the statistics work on it.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "audio-engine/detail/audio_engine.h"
#include "audio-engine/detail/voice_sessions.h"
#include "audio-engine/session/room_streams.h"
#include "base/async_lock.h"
#include "platform/livekit/room_client.h"
#include "settings/event_records.h"

namespace nubrel::audio_engine::session {

using namespace std::chrono_literals;

struct StatsMeasurement {
  std::chrono::steady_clock::time_point measured_at;
  std::vector<settings::NetworkDiagnostics> networks;
};

struct StatsCache {
  std::mutex lock;
  std::optional<StatsMeasurement> measurement;
};

// A room as the last measurement saw it; a new room of the network starts afresh.
struct MeasuredRoom {
  std::weak_ptr<platform::livekit::Room> room;
  RoomStreams streams;
};

// Beyond the room library's own join time-out: a connect that never answers still ends.
inline constexpr std::chrono::seconds kRoomConnectLimit{20};

struct VoiceRoomEngine {
  std::shared_ptr<AudioEngine> engine;
  std::shared_ptr<GuardedSessions> sessions;
  // Absent when the room library cannot be loaded: every connect then fails.
  std::shared_ptr<platform::livekit::RoomClient> rooms;
  // Where room event loops and audio pumps run.
  platform::livekit::Executor executor;
  std::chrono::steady_clock::duration connect_limit = kRoomConnectLimit;
  StatsCache stats_cache;
  // One measurement at a time.
  AsyncLock stats_lock;
  // By network; only the measurement touches it, under `stats_lock`.
  std::map<Uuid, MeasuredRoom> measured_rooms;

  void clear_stats_cache() {
    std::lock_guard lock(stats_cache.lock);
    stats_cache.measurement.reset();
  }
};

}  // namespace nubrel::audio_engine::session
