#include "app/voice_wiring.h"

#include <cstdio>
#include <string>

#include "audio-engine/session/voice_room_session.h"
#include "base/build_info.h"
#include "platform/livekit/room_client.h"

namespace nubrel::app {

void plug_voice_session(audio_engine::RunningEngine& engine, Native& native, boost::asio::any_io_executor executor) {
  std::shared_ptr<platform::livekit::RoomClient> rooms;
  auto made = platform::livekit::make_livekit_room_client(executor);
  if (made.ok()) {
    rooms = std::move(*made);
  } else {
    std::fprintf(stderr, "voice rooms unavailable: %s\n", made.error().text().c_str());
  }
  // `Native` lives as long as the process, so the session may hold on to its members.
  audio_engine::session::ReconcileState state{
      *native.service,
      native.prefs,
      native.account,
      native.ptt.latch,
      *native.app,
      std::string(kVersion)};
  engine.plug_voice_session(
      audio_engine::session::voice_room_session_maker(std::move(state), std::move(rooms), std::move(executor)));
}

}  // namespace nubrel::app
