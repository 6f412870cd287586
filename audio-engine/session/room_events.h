// A room's event loop and its remote-audio pumps: one pump per remote participant's subscribed
// audio track feeds the network's mixer bus and the room's speaker list; the loop turns the
// room's connection changes into voice states.
#pragma once

#include <memory>
#include <mutex>
#include <span>

#include "audio-engine/detail/active_speakers.h"
#include "audio-engine/detail/audio_engine.h"
#include "audio-engine/detail/output_callback.h"
#include "base/uuid.h"
#include "platform/livekit/room_client.h"

namespace nubrel::audio_engine::session {

using platform::livekit::Task;

// Quieter frames than this count as silence.
inline constexpr int kSpeakingPeak = 161;

struct GuardedSpeakers {
  std::mutex lock;
  ActiveSpeakers speakers;
};

struct RoomLoopParts {
  std::shared_ptr<platform::livekit::Room> room;
  std::shared_ptr<GuardedMixer> mixer;
  std::shared_ptr<GuardedSpeakers> speakers;
  // Does not keep the engine alive; voice states and the push-to-talk target go through it.
  std::weak_ptr<AudioEngine> engine;
  Uuid network;
  platform::livekit::Executor executor;
};

bool is_speaking(std::span<const std::int16_t> samples);

// Ends with the room's events, after its disconnection, or when cancelled; a cancelled loop
// leaves the bus to whoever cancelled it.
Task<void> room_event_loop(RoomLoopParts parts);

}  // namespace nubrel::audio_engine::session
