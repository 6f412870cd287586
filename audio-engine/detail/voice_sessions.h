// The engine's record of each network's connected voice room and its microphone, keyed by the
// network's UUID. The voice session inserts and removes entries; the capture side reads them.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "audio-engine/detail/audio_engine.h"
#include "base/result.h"
#include "base/task_handle.h"
#include "base/uuid.h"
#include "platform/livekit/room_client.h"

namespace nubrel::audio_engine {

// Both present exactly when the network granted transmit and the microphone was published.
struct MicrophonePublication {
  std::shared_ptr<platform::livekit::AudioSource> source;
  std::shared_ptr<platform::livekit::LocalAudioTrack> track;
};

struct VoiceSession {
  MicrophonePublication microphone;
  std::shared_ptr<platform::livekit::Room> room;
  // The room's event loop; leaving the room cancels it.
  std::optional<TaskHandle> event_task;
};

struct GuardedSessions {
  std::mutex lock;
  std::map<Uuid, VoiceSession> sessions;
};

// Whether push-to-talk may transmit on the network: it has a room, the room published a
// microphone and is connected, the input stream runs and the microphone is not muted; the first
// that fails says why ("room_not_connected", "tx_denied", "microphone_unavailable",
// "microphone_muted").
Status may_transmit_on(const AudioEngine& engine, GuardedSessions& sessions, const Uuid& network);

// Tells the engine's stream demand whether a room may carry the microphone: each change of the
// table calls it.
void publish_transmit_rooms(AudioEngine& engine, GuardedSessions& sessions);

// The network has a session whose room is connected or reconnecting.
bool holds_live_room(GuardedSessions& sessions, const Uuid& network);

// Who is in each live room: its remote participants and this client.
std::map<Uuid, std::size_t> room_head_counts(GuardedSessions& sessions);

// 1 without a voice session or with every room down; otherwise the level the voice session set
// (read as 1 when it is 0 and as 3 from 3 up), at most 2 while a room is reconnecting.
ConnectionQuality connection_quality_level(const AudioEngine& engine, GuardedSessions& sessions);

}  // namespace nubrel::audio_engine
