// The voice room session the engine is finished with: the reconcile, leaving every room and the
// call-quality statistics, over the engine's own state and voice-session table.
#pragma once

#include <memory>

#include "audio-engine/engine.h"
#include "audio-engine/session/voice_reconcile.h"
#include "platform/livekit/room_client.h"

namespace nubrel::audio_engine::session {

// For `StartingEngine::finish`. What `state` names must outlive the engine. Without
// `rooms` (the room library did not load) every connect fails; room tasks run on `executor`.
VoiceRoomSessionMaker voice_room_session_maker(ReconcileState state,
                                               std::shared_ptr<platform::livekit::RoomClient> rooms,
                                               platform::livekit::Executor executor);

}  // namespace nubrel::audio_engine::session
