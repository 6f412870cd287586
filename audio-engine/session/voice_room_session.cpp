#include "audio-engine/session/voice_room_session.h"

#include "audio-engine/session/room_connection.h"
#include "audio-engine/session/session_stats.h"

namespace nubrel::audio_engine::session {
namespace {

class ReconcilingVoiceSession final : public VoiceRoomSession {
 public:
  ReconcilingVoiceSession(ReconcileState state, std::shared_ptr<VoiceRoomEngine> voice)
      : state_(std::move(state)), voice_(std::move(voice)) {}

  Task<Status> connect_voice(settings::Preferences preferences, service::NetworkList networks) override {
    return session::connect_voice(state_, voice_, std::move(preferences), std::move(networks));
  }
  Task<void> disconnect_voice() override { return session::disconnect_voice(voice_); }
  void apply_network_settings(const settings::Preferences& preferences) override {
    session::apply_network_settings(*voice_, preferences, state_.account.joined_networks.copy());
  }
  Task<std::vector<settings::NetworkDiagnostics>> collect_session_stats() override {
    return session::collect_session_stats(voice_);
  }
  void stop() override { stop_voice_rooms(*voice_); }

 private:
  ReconcileState state_;
  std::shared_ptr<VoiceRoomEngine> voice_;
};

}  // namespace

VoiceRoomSessionMaker voice_room_session_maker(ReconcileState state,
                                               std::shared_ptr<platform::livekit::RoomClient> rooms,
                                               platform::livekit::Executor executor) {
  return [state = std::move(state), rooms = std::move(rooms), executor = std::move(executor)](
             std::shared_ptr<AudioEngine> engine, std::shared_ptr<GuardedSessions> sessions) {
    auto voice = std::make_shared<VoiceRoomEngine>();
    voice->engine = std::move(engine);
    voice->sessions = std::move(sessions);
    voice->rooms = rooms;
    voice->executor = executor;
    return std::shared_ptr<VoiceRoomSession>(std::make_shared<ReconcilingVoiceSession>(state, std::move(voice)));
  };
}

}  // namespace nubrel::audio_engine::session
