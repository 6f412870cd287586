// Call quality of every open voice room: one record per room from its connection state and its
// peer connections' statistics, graded 1 (poor) to 3 (good), and the engine's quality level.
#pragma once

#include <chrono>
#include <vector>

#include "audio-engine/session/voice_room_engine.h"
#include "platform/livekit/room_client.h"
#include "settings/event_records.h"

namespace nubrel::audio_engine::session {

using platform::livekit::Task;

inline constexpr std::chrono::milliseconds kStatsRequestLimit{750};
inline constexpr std::chrono::seconds kStatsFreshFor{1};

// State and starting quality of a room, before its statistics are read.
settings::NetworkDiagnostics start_network_diagnostics(const Uuid& network, platform::livekit::ConnectionState state);

// Sums the entries into the record, cleans out non-finite values and grades a connected room.
void fold_session_stats(settings::NetworkDiagnostics& record, const platform::livekit::SessionStats& stats);

// The lowest quality among rooms not disconnected; 1 when none is live.
std::uint32_t quality_level_of(const std::vector<settings::NetworkDiagnostics>& records);

// A measurement younger than a second is handed out again; never fails.
Task<std::vector<settings::NetworkDiagnostics>> collect_session_stats(std::shared_ptr<VoiceRoomEngine> voice);

}  // namespace nubrel::audio_engine::session
