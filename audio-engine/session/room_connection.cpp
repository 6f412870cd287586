#include "audio-engine/session/room_connection.h"

#include "audio-engine/detail/mixer.h"
#include "audio-engine/session/room_events.h"
#include "base/error_codes.h"
#include "base/timeout.h"

namespace nubrel::audio_engine::session {
namespace {

namespace lk = platform::livekit;

lk::AudioSourceOptions microphone_source_options() {
  lk::AudioSourceOptions options;
  options.sample_rate = 48000;
  options.channels = 1;
  options.queue_ms = 250;
  options.echo_cancellation = false;
  options.noise_suppression = false;
  options.auto_gain_control = false;
  return options;
}

void set_quality_from_sessions(VoiceRoomEngine& voice) {
  bool any = false;
  {
    std::lock_guard lock(voice.sessions->lock);
    any = !voice.sessions->sessions.empty();
  }
  voice.engine->quality_level.store(any ? 3 : 1, std::memory_order_relaxed);
}

void ensure_bus(GuardedMixer& mixer, const Uuid& network) {
  std::lock_guard lock(mixer.lock);
  if (!mixer.mixer.bus_settings(network)) mixer.mixer.set_bus_settings(network, settings::BusSettings{});
}

}  // namespace

Task<Result<MicrophonePublication>> publish_microphone(lk::RoomClient& rooms, lk::Room& room, bool transmit) {
  if (!transmit) co_return MicrophonePublication{};
  NUBREL_CO_TRY(auto source, rooms.create_audio_source(microphone_source_options()));
  NUBREL_CO_TRY(auto track, rooms.create_audio_track("microphone", source));
  NUBREL_CO_TRY_STATUS(track->set_muted(true));
  lk::PublishOptions options;
  options.source = lk::TrackSource::microphone;
  NUBREL_CO_TRY(auto publication, co_await room.publish_track(track, options));
  (void)publication;
  co_return MicrophonePublication{std::move(source), std::move(track)};
}

Task<Status> join_network_room(std::shared_ptr<VoiceRoomEngine> voice, Uuid network, std::string url,
                               std::string token, bool transmit) {
  co_await leave_network_room(voice, network);
  if (!voice->rooms) co_return error(errc::voice_connection_failed);

  // Remote tracks are subscribed by the room itself; the event loop waits for them.
  lk::RoomOptions options;
  options.auto_subscribe = true;
  auto connected = co_await with_timeout(voice->connect_limit, voice->rooms->connect(std::move(url), std::move(token), options));
  if (!connected || !connected->ok()) co_return error(errc::voice_connection_failed);
  std::shared_ptr<lk::Room> room = std::move(**connected);

  auto microphone = co_await publish_microphone(*voice->rooms, *room, transmit);
  if (!microphone.ok()) {
    (void)co_await room->disconnect();
    co_return error(errc::voice_connection_failed);
  }

  ensure_bus(*voice->engine->mixer(), network);
  RoomLoopParts parts{room, voice->engine->mixer(), std::make_shared<GuardedSpeakers>(), voice->engine, network,
                      voice->executor};
  TaskHandle loop = TaskHandle::spawn(voice->executor, room_event_loop(std::move(parts)));
  {
    std::lock_guard lock(voice->sessions->lock);
    voice->sessions->sessions.insert_or_assign(network, VoiceSession{std::move(*microphone), room, std::move(loop)});
  }
  voice->engine->quality_level.store(3, std::memory_order_relaxed);
  voice->clear_stats_cache();
  voice->engine->send_voice_state({network, "CONNECTED", {}});
  co_return Status{};
}

Task<void> leave_network_room(std::shared_ptr<VoiceRoomEngine> voice, Uuid network) {
  const TransmitTarget transmitting = voice->engine->current_transmit_state();
  if (transmitting.present && transmitting.network == network) voice->engine->set_ptt_target(TransmitTarget::none());

  std::optional<VoiceSession> removed;
  {
    std::lock_guard lock(voice->sessions->lock);
    if (auto found = voice->sessions->sessions.find(network); found != voice->sessions->sessions.end()) {
      removed = std::move(found->second);
      voice->sessions->sessions.erase(found);
    }
  }
  if (removed) {
    if (removed->event_task) removed->event_task->cancel();
    // Closing withdraws the microphone's publication with the room.
    if (removed->room) (void)co_await removed->room->disconnect();
    removed.reset();
  }
  {
    GuardedMixer& mixer = *voice->engine->mixer();
    std::lock_guard lock(mixer.lock);
    mixer.mixer.remove_bus(network);
  }
  voice->clear_stats_cache();
  set_quality_from_sessions(*voice);
  voice->engine->send_voice_state({network, "DISCONNECTED", {}});
}

Task<void> disconnect_voice(std::shared_ptr<VoiceRoomEngine> voice) {
  voice->engine->set_ptt_target(TransmitTarget::none());
  std::vector<Uuid> networks;
  {
    std::lock_guard lock(voice->sessions->lock);
    for (const auto& [network, session] : voice->sessions->sessions) networks.push_back(network);
  }
  for (const Uuid& network : networks) co_await leave_network_room(voice, network);
}

}  // namespace nubrel::audio_engine::session
