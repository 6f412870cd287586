// Waits of the room tests, each bounded by a timer.
#pragma once

#include <chrono>
#include <functional>

#include "platform/livekit/room_client.h"

namespace nubrel::platform::livekit::testing {

// The first event that `wanted` accepts, skipping others; nothing when the time is up or the
// stream ended first.
Task<std::optional<RoomEvent>> wait_for_event(Room& room, std::function<bool(const RoomEvent&)> wanted,
                                              std::chrono::milliseconds timeout);

// The first audio track subscribed from `identity`.
Task<std::shared_ptr<RemoteAudioTrack>> wait_for_audio_track(Room& room, std::string identity,
                                                             std::chrono::milliseconds timeout);

// `duration` of audio from the stream, starting at the first frame whose peak passes
// `onset_peak` (0: at once); whatever came when the time is up.
Task<std::vector<std::int16_t>> collect_audio(RemoteAudioStream& stream, std::chrono::milliseconds duration,
                                              int onset_peak, std::chrono::milliseconds timeout);

}  // namespace nubrel::platform::livekit::testing
