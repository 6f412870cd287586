// One network's room: joining it with the microphone published muted, leaving it, and leaving
// every room at once. Each step takes the engine's locks one at a time and never across a wait.
#pragma once

#include <string>

#include "audio-engine/session/voice_room_engine.h"
#include "base/result.h"
#include "base/uuid.h"

namespace nubrel::audio_engine::session {

using platform::livekit::Task;

// Leaves the network's old room first. Fails when the room cannot be joined within the engine's
// connect limit or the microphone cannot be published; the network is then without a room.
Task<Status> join_network_room(std::shared_ptr<VoiceRoomEngine> voice, Uuid network, std::string url,
                               std::string token, bool transmit);

// A source and a muted track named "microphone", published as the microphone; nothing when
// `transmit` is false.
Task<Result<MicrophonePublication>> publish_microphone(platform::livekit::RoomClient& rooms,
                                                       platform::livekit::Room& room, bool transmit);

// Never fails. Also when the network had no room: its bus goes, the statistics are measured
// afresh and "DISCONNECTED" is announced for it.
Task<void> leave_network_room(std::shared_ptr<VoiceRoomEngine> voice, Uuid network);

// Clears the push-to-talk target and leaves every room, one after the other.
Task<void> disconnect_voice(std::shared_ptr<VoiceRoomEngine> voice);

}  // namespace nubrel::audio_engine::session
