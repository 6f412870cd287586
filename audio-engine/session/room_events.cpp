#include "audio-engine/session/room_events.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "audio-engine/detail/mixer.h"
#include "base/error_codes.h"
#include "base/task_set.h"

namespace nubrel::audio_engine::session {
namespace {

namespace lk = platform::livekit;
namespace ev = platform::livekit::events;

// Set once the loop has taken a pump's source and speaker away. A pump on another thread may hold
// a frame already; it checks this under the lock it pushes under, so nothing it does afterwards
// brings the departed peer back.
using Retired = std::shared_ptr<std::atomic<bool>>;

struct RemoteTrackEntry {
  std::string track_sid;
  std::string source_key;
  TaskHandle task;
  Retired retired;
};

void send_state(const std::weak_ptr<AudioEngine>& engine, const Uuid& network, std::string state,
                std::vector<std::string> speakers = {}) {
  if (auto live = engine.lock()) live->send_voice_state({network, std::move(state), std::move(speakers)});
}

void remove_speaker_and_announce(const RoomLoopParts& parts, const std::string& identity) {
  std::optional<std::vector<std::string>> changed;
  {
    std::lock_guard lock(parts.speakers->lock);
    changed = remove_speaker(parts.speakers->speakers, identity);
  }
  if (changed) send_state(parts.engine, parts.network, "CONNECTED", std::move(*changed));
}

void remove_source(const RoomLoopParts& parts, const std::string& source_key) {
  std::lock_guard lock(parts.mixer->lock);
  parts.mixer->mixer.remove_remote_source(parts.network, source_key);
}

struct PumpParts {
  RoomLoopParts room;
  std::shared_ptr<lk::RemoteAudioTrack> track;
  std::string identity;
  std::string name;
  std::string source_key;
  Retired retired;
};

Task<void> remote_audio_pump(PumpParts parts) {
  auto opened = parts.track->open_stream(48000, 1);
  if (opened.ok()) {
    for (;;) {
      auto frame = co_await (*opened)->next_frame();
      if (!frame.ok()) {
        if (frame.error() == errc::cancelled) co_return;
        break;
      }
      const bool speaking = is_speaking(frame->samples);
      {
        std::lock_guard lock(parts.room.mixer->lock);
        if (parts.retired->load()) co_return;
        parts.room.mixer->mixer.push_source_samples(parts.room.network, parts.source_key, parts.identity,
                                                    frame->samples);
      }
      std::optional<std::vector<std::string>> changed;
      {
        std::lock_guard lock(parts.room.speakers->lock);
        if (parts.retired->load()) co_return;
        changed = update_speaker(parts.room.speakers->speakers, parts.identity, parts.name, speaking,
                                 std::chrono::steady_clock::now());
      }
      if (changed) send_state(parts.room.engine, parts.room.network, "CONNECTED", std::move(*changed));
    }
  }
  remove_source(parts.room, parts.source_key);
  remove_speaker_and_announce(parts.room, parts.identity);
}

class RoomEventLoop {
 public:
  explicit RoomEventLoop(RoomLoopParts parts) : parts_(std::move(parts)) {}

  // False once the loop is over.
  bool handle(lk::RoomEvent& event) {
    return std::visit([this](auto& e) { return on(e); }, event);
  }

  void shut_down() {
    pumps_.cancel_all();
    std::lock_guard lock(parts_.mixer->lock);
    for (const auto& [identity, entry] : tracks_) entry.retired->store(true);
    tracks_.clear();
    parts_.mixer->mixer.remove_bus_sources(parts_.network);
  }

  void drop_finished_pumps() {
    std::erase_if(tracks_, [](const auto& entry) { return entry.second.task.ended(); });
  }

 private:
  bool on(ev::ParticipantLeft& left) {
    drop_entry(left.identity);
    remove_speaker_and_announce(parts_, left.identity);
    return true;
  }

  bool on(ev::TrackSubscribed& subscribed) {
    if (subscribed.kind != lk::TrackKind::audio || !subscribed.audio) return true;
    const std::string identity = subscribed.participant.identity;
    drop_entry(identity);
    auto retired = std::make_shared<std::atomic<bool>>(false);
    PumpParts pump{parts_, subscribed.audio, identity,
                   subscribed.participant.name.empty() ? identity : subscribed.participant.name,
                   identity + ":" + subscribed.track_sid, retired};
    const std::string source_key = pump.source_key;
    auto task = TaskHandle::spawn(parts_.executor, remote_audio_pump(std::move(pump)));
    pumps_.add(task);
    tracks_.insert_or_assign(identity,
                             RemoteTrackEntry{subscribed.track_sid, source_key, std::move(task), std::move(retired)});
    return true;
  }

  bool on(ev::TrackUnsubscribed& gone) { return track_gone(gone.identity, gone.track_sid); }
  bool on(ev::TrackUnpublished& gone) { return track_gone(gone.identity, gone.track_sid); }

  bool on(ev::Reconnecting&) {
    send_state(parts_.engine, parts_.network, "RECONNECTING");
    return true;
  }

  bool on(ev::Reconnected&) {
    send_state(parts_.engine, parts_.network, "CONNECTED");
    return true;
  }

  bool on(ev::Disconnected&) {
    if (auto engine = parts_.engine.lock()) {
      const TransmitTarget transmitting = engine->current_transmit_state();
      if (transmitting.present && transmitting.network == parts_.network) engine->set_ptt_target(TransmitTarget::none());
    }
    send_state(parts_.engine, parts_.network, "DISCONNECTED");
    return false;
  }

  template <class Other>
  bool on(Other&) {
    return true;
  }

  // A stale event names an older track and leaves the newer pump alone.
  bool track_gone(const std::string& identity, const std::string& track_sid) {
    const auto found = tracks_.find(identity);
    if (found == tracks_.end() || found->second.track_sid != track_sid) return true;
    drop_entry(identity);
    remove_speaker_and_announce(parts_, identity);
    return true;
  }

  void drop_entry(const std::string& identity) {
    const auto found = tracks_.find(identity);
    if (found == tracks_.end()) return;
    found->second.task.cancel();
    RemoteTrackEntry entry = std::move(found->second);
    tracks_.erase(found);
    std::lock_guard lock(parts_.mixer->lock);
    entry.retired->store(true);
    parts_.mixer->mixer.remove_remote_source(parts_.network, entry.source_key);
  }

  RoomLoopParts parts_;
  // Declared after the table, so that the pumps are cancelled before their entries go, however
  // the loop ends.
  std::unordered_map<std::string, RemoteTrackEntry> tracks_;
  TaskSet pumps_;
};

}  // namespace

bool is_speaking(std::span<const std::int16_t> samples) {
  for (const std::int16_t sample : samples) {
    if (std::abs(static_cast<int>(sample)) >= kSpeakingPeak) return true;
  }
  return false;
}

Task<void> room_event_loop(RoomLoopParts parts) {
  RoomEventLoop loop(parts);
  for (;;) {
    auto event = co_await parts.room->next_event();
    if (!event.ok()) {
      if (event.error() == errc::cancelled) co_return;
      break;
    }
    loop.drop_finished_pumps();
    if (!loop.handle(*event)) break;
  }
  loop.shut_down();
}

}  // namespace nubrel::audio_engine::session
