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
#include "base/task_set.h"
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

// Beyond the room library's own join time-out: a connect that never answers is still reported
// as failed by then.
inline constexpr std::chrono::seconds kRoomConnectLimit{20};
// How long leaving waits for a room's close before the close goes on in the background.
inline constexpr std::chrono::seconds kRoomCloseLimit{2};

// One network's way to a new room, from leaving its old room until the library answered the
// connect. At most one per network: the library's own retries of one must end before the next.
struct RoomAttempt {
  std::optional<TaskHandle> task;
  // Under `RoomAttempts::lock`. A left network's attempt closes whatever room it gets.
  bool abandoned = false;
  // Under `RoomAttempts::lock`: the outcome was told, by the room opening or by a failure.
  bool settled = false;
};

struct RoomAttempts {
  // Taken before the preferences, the mixer, the session table and the statistics cache, never
  // while one of them is held.
  std::mutex lock;
  std::map<Uuid, std::shared_ptr<RoomAttempt>> running;
  // On the way out no attempt starts any more.
  bool stopped = false;
};

struct VoiceRoomEngine {
  std::shared_ptr<AudioEngine> engine;
  std::shared_ptr<GuardedSessions> sessions;
  // Absent when the room library cannot be loaded: every connect then fails.
  std::shared_ptr<platform::livekit::RoomClient> rooms;
  // Where room event loops and audio pumps run.
  platform::livekit::Executor executor;
  std::chrono::steady_clock::duration connect_limit = kRoomConnectLimit;
  std::chrono::steady_clock::duration close_limit = kRoomCloseLimit;
  RoomAttempts attempts;
  // Closes that outlived `close_limit`.
  TaskSet closing;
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
