#include "app/voice_wiring.h"

#include <cstdio>

#include "audio-engine/session/voice_room_session.h"
#include "platform/livekit/room_client.h"

namespace nubrel::app {

std::shared_ptr<audio_engine::RunningEngine> finish_with_voice_session(
    audio_engine::StartingEngine& starting, audio_engine::session::ReconcileState state,
    boost::asio::any_io_executor executor) {
  std::shared_ptr<platform::livekit::RoomClient> rooms;
  auto made = platform::livekit::make_livekit_room_client(executor);
  if (made.ok()) {
    rooms = std::move(*made);
  } else {
    std::fprintf(stderr, "voice rooms unavailable: %s\n", made.error().text().c_str());
  }
  return starting.finish(
      audio_engine::session::voice_room_session_maker(std::move(state), std::move(rooms), std::move(executor)));
}

}  // namespace nubrel::app
