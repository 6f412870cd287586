#include "audio-engine/session/room_connection.h"

#include <set>

#include "audio-engine/detail/mixer.h"
#include "audio-engine/session/room_events.h"
#include "base/error_codes.h"
#include "base/timeout.h"

namespace nubrel::audio_engine::session {
namespace {

namespace lk = platform::livekit;

using Connected = Result<std::shared_ptr<lk::Room>>;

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

Task<void> close_quietly(std::shared_ptr<lk::Room> room) { (void)co_await room->disconnect(); }

// Closing withdraws the room's publications. A close that outlasts the limit is left running,
// held by the engine until it ends.
Task<void> close_room(std::shared_ptr<VoiceRoomEngine> voice, std::shared_ptr<lk::Room> room) {
  TaskHandle closing = TaskHandle::spawn(voice->executor, close_quietly(std::move(room)));
  voice->closing.add(closing);
  (void)co_await with_timeout(voice->close_limit, closing.finished());
}

// Removes the network's session, closes its room and tidies what the engine held for it.
Task<void> close_network_room(std::shared_ptr<VoiceRoomEngine> voice, Uuid network) {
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
  publish_transmit_rooms(*voice->engine, *voice->sessions);
  if (removed) {
    if (removed->event_task) removed->event_task->cancel();
    if (removed->room) co_await close_room(voice, removed->room);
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

Task<void> connect_into(std::shared_ptr<lk::RoomClient> rooms, std::string url, std::string token,
                        std::shared_ptr<std::optional<Connected>> outcome) {
  // Remote tracks are subscribed by the room itself; the event loop waits for them.
  lk::RoomOptions options;
  options.auto_subscribe = true;
  outcome->emplace(co_await rooms->connect(std::move(url), std::move(token), options));
}

// An attempt that unwinds before its connect ended takes the connect with it.
struct ConnectInFlight {
  TaskHandle task;
  ~ConnectInFlight() {
    if (!task.ended()) task.cancel();
  }
};

// However the attempt ends, the network's turn is free again.
struct AttemptTurn {
  VoiceRoomEngine& voice;
  Uuid network;
  std::shared_ptr<RoomAttempt> attempt;
  ~AttemptTurn() {
    std::lock_guard lock(voice.attempts.lock);
    if (auto found = voice.attempts.running.find(network); found != voice.attempts.running.end() && found->second == attempt) {
      voice.attempts.running.erase(found);
    }
  }
};

bool still_wanted(VoiceRoomEngine& voice, const RoomAttempt& attempt) {
  std::lock_guard lock(voice.attempts.lock);
  return !attempt.settled && !attempt.abandoned;
}

void report_failure(VoiceRoomEngine& voice, RoomAttempt& attempt, const RoomPlan& plan) {
  {
    std::lock_guard lock(voice.attempts.lock);
    if (attempt.settled || attempt.abandoned) return;
    attempt.settled = true;
    if (plan.settled) plan.settled(error(errc::voice_connection_failed));
  }
  voice.engine->send_voice_state({plan.network, "DISCONNECTED", {}});
}

// Under the attempts' lock, so that a leave either abandons the attempt before this or finds
// the session after it.
bool open_session(VoiceRoomEngine& voice, RoomAttempt& attempt, const RoomPlan& plan,
                  const std::shared_ptr<lk::Room>& room, MicrophonePublication microphone) {
  std::lock_guard lock(voice.attempts.lock);
  if (attempt.settled || attempt.abandoned) return false;
  attempt.settled = true;
  voice.engine->apply_bus_settings(plan.network, plan.bus_settings ? plan.bus_settings() : settings::BusSettings{});
  RoomLoopParts parts{room, voice.engine->mixer(), std::make_shared<GuardedSpeakers>(), voice.engine, plan.network,
                      voice.executor};
  TaskHandle loop = TaskHandle::spawn(voice.executor, room_event_loop(std::move(parts)));
  {
    std::lock_guard sessions(voice.sessions->lock);
    voice.sessions->sessions.insert_or_assign(plan.network, VoiceSession{std::move(microphone), room, std::move(loop)});
  }
  publish_transmit_rooms(*voice.engine, *voice.sessions);
  voice.engine->quality_level.store(3, std::memory_order_relaxed);
  voice.clear_stats_cache();
  voice.engine->send_voice_state({plan.network, "CONNECTED", {}});
  if (plan.settled) plan.settled(Status{});
  return true;
}

Task<void> run_room_attempt(std::shared_ptr<VoiceRoomEngine> voice, RoomPlan plan, std::shared_ptr<RoomAttempt> attempt) {
  AttemptTurn turn{*voice, plan.network, attempt};
  co_await close_network_room(voice, plan.network);
  if (!voice->rooms) {
    report_failure(*voice, *attempt, plan);
    co_return;
  }

  // The connect is never given up: the room library retries on its own, and a new connect
  // meanwhile would evict this one on the server. Past the limit it is only reported failed.
  auto outcome = std::make_shared<std::optional<Connected>>();
  ConnectInFlight connecting{TaskHandle::spawn(voice->executor, connect_into(voice->rooms, plan.url, plan.token, outcome))};
  const auto in_time = co_await with_timeout(voice->connect_limit, connecting.task.finished());
  if (in_time && !*in_time) co_return;
  if (!in_time) {
    report_failure(*voice, *attempt, plan);
    const bool ended = co_await connecting.task.finished();
    if (!ended) co_return;
  }
  if (!*outcome || !(*outcome)->ok()) {
    report_failure(*voice, *attempt, plan);
    co_return;
  }
  std::shared_ptr<lk::Room> room = std::move(**outcome).value();
  if (!still_wanted(*voice, *attempt)) {
    co_await close_room(voice, std::move(room));
    co_return;
  }

  auto microphone = co_await publish_microphone(*voice->rooms, *room, plan.transmit);
  if (!microphone.ok()) {
    co_await close_room(voice, std::move(room));
    report_failure(*voice, *attempt, plan);
    co_return;
  }
  if (!open_session(*voice, *attempt, plan, room, std::move(*microphone))) co_await close_room(voice, std::move(room));
}

void abandon_attempt(VoiceRoomEngine& voice, const Uuid& network) {
  std::lock_guard lock(voice.attempts.lock);
  if (auto found = voice.attempts.running.find(network); found != voice.attempts.running.end()) {
    found->second->abandoned = true;
  }
}

}  // namespace

bool start_room_attempt(const std::shared_ptr<VoiceRoomEngine>& voice, RoomPlan plan) {
  auto attempt = std::make_shared<RoomAttempt>();
  {
    std::lock_guard lock(voice->attempts.lock);
    if (voice->attempts.stopped || voice->attempts.running.contains(plan.network)) return false;
    voice->attempts.running.emplace(plan.network, attempt);
  }
  // Outside the lock: the attempt may begin at once, on this thread.
  TaskHandle task = TaskHandle::spawn(voice->executor, run_room_attempt(voice, std::move(plan), attempt));
  std::lock_guard lock(voice->attempts.lock);
  attempt->task = task;
  if (voice->attempts.stopped) task.cancel();
  return true;
}

Task<Status> join_network_room(std::shared_ptr<VoiceRoomEngine> voice, Uuid network, std::string url,
                               std::string token, bool transmit) {
  // Written under the attempts' lock, and read under it.
  auto told = std::make_shared<std::optional<Status>>();
  RoomPlan plan{network, std::move(url), std::move(token), transmit, {},
                [told](const Status& outcome) { *told = outcome; }};
  if (!start_room_attempt(voice, std::move(plan))) co_return error(errc::voice_connection_failed);
  std::optional<TaskHandle> attempt;
  {
    std::lock_guard lock(voice->attempts.lock);
    if (auto found = voice->attempts.running.find(network); found != voice->attempts.running.end()) {
      attempt = found->second->task;
    }
  }
  if (attempt) (void)co_await attempt->finished();
  std::lock_guard lock(voice->attempts.lock);
  co_return told->value_or(error(errc::voice_connection_failed));
}

bool room_attempt_running(VoiceRoomEngine& voice, const Uuid& network) {
  std::lock_guard lock(voice.attempts.lock);
  return voice.attempts.running.contains(network);
}

std::vector<Uuid> networks_with_rooms(VoiceRoomEngine& voice) {
  std::set<Uuid> networks;
  {
    std::lock_guard lock(voice.attempts.lock);
    for (const auto& [network, attempt] : voice.attempts.running) {
      if (!attempt->abandoned) networks.insert(network);
    }
  }
  {
    std::lock_guard lock(voice.sessions->lock);
    for (const auto& [network, session] : voice.sessions->sessions) networks.insert(network);
  }
  return {networks.begin(), networks.end()};
}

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

Task<void> leave_network_room(std::shared_ptr<VoiceRoomEngine> voice, Uuid network) {
  abandon_attempt(*voice, network);
  co_await close_network_room(std::move(voice), network);
}

Task<void> disconnect_voice(std::shared_ptr<VoiceRoomEngine> voice) {
  voice->engine->set_ptt_target(TransmitTarget::none());
  for (const Uuid& network : networks_with_rooms(*voice)) co_await leave_network_room(voice, network);
}

void stop_voice_rooms(VoiceRoomEngine& voice) {
  {
    std::lock_guard lock(voice.attempts.lock);
    voice.attempts.stopped = true;
    for (const auto& [network, attempt] : voice.attempts.running) {
      attempt->abandoned = true;
      if (attempt->task) attempt->task->cancel();
    }
  }
  voice.closing.cancel_all();
}

}  // namespace nubrel::audio_engine::session
