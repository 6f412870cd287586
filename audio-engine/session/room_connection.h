// One network's room: opening it in the background with the microphone published muted,
// leaving it, and leaving every room at once. Each step takes the engine's locks one at a time
// and never across a wait; no caller waits for a connect, and a leave waits for a close only up
// to the engine's close limit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "audio-engine/session/voice_room_engine.h"
#include "base/result.h"
#include "base/uuid.h"
#include "settings/audio_settings.h"

namespace nubrel::audio_engine::session {

using platform::livekit::Task;

// What opening a network's room takes from the reconcile.
struct RoomPlan {
  Uuid network;
  std::string url;
  std::string token;
  bool transmit = false;
  // Read as the room opens, so that a setting saved meanwhile is the one applied.
  std::function<settings::BusSettings()> bus_settings;
  // Told once, and only while the network still wants the room: success as the room opens, or
  // "voice_connection_failed" when it cannot be opened, or not within the engine's connect limit.
  std::function<void(Status)> settled;
};

// Starts opening the network's room: its old room is left first, then the room is connected, the
// microphone published (when `transmit`), the bus set and the room's event loop started. Does
// nothing and answers false while an earlier attempt for the network runs. A connect that
// outlasts the limit is reported failed, and the room it may still bring is closed.
bool start_room_attempt(const std::shared_ptr<VoiceRoomEngine>& voice, RoomPlan plan);

// The same for a caller with nothing else to do meanwhile: waits until the attempt has ended
// and answers its outcome.
Task<Status> join_network_room(std::shared_ptr<VoiceRoomEngine> voice, Uuid network, std::string url,
                               std::string token, bool transmit);

bool room_attempt_running(VoiceRoomEngine& voice, const Uuid& network);

// Every network with a room, live or dead, or with an attempt at one that it still wants.
std::vector<Uuid> networks_with_rooms(VoiceRoomEngine& voice);

// A source and a muted track named "microphone", published as the microphone; nothing when
// `transmit` is false.
Task<Result<MicrophonePublication>> publish_microphone(platform::livekit::RoomClient& rooms,
                                                       platform::livekit::Room& room, bool transmit);

// Never fails. Abandons the network's attempt and closes its room; a close that outlasts the
// engine's close limit goes on in the background. Also when the network had no room: its bus
// goes, the statistics are measured afresh and "DISCONNECTED" is announced for it.
Task<void> leave_network_room(std::shared_ptr<VoiceRoomEngine> voice, Uuid network);

// Clears the push-to-talk target and leaves every room and attempt, one after the other.
Task<void> disconnect_voice(std::shared_ptr<VoiceRoomEngine> voice);

// On the way out: cancels the attempts and the closes still running.
void stop_voice_rooms(VoiceRoomEngine& voice);

}  // namespace nubrel::audio_engine::session
