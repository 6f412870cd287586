// The shared state the reconcile works on, as set-up would hand it over, recording the events
// and the push-to-talk releases.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "audio-engine/session/voice_reconcile.h"
#include "service/account.h"
#include "base/event_sink.h"

namespace nubrel::audio_engine::session::testing {

// The list as the service client reads it before it hands it to the reconcile.
inline service::NetworkList read_list(const Json& list) { return *service::read_network_list(list); }

// Records the networks the reconcile frees the latch of.
class ReleaseRecordingLatch final : public service::PttLatchAccess {
 public:
  bool has_target() override { return false; }
  void clear_ptt_latch() override {}
  void release_network(const Uuid& network) override {
    std::lock_guard lock(released_lock);
    released.push_back(network);
  }
  std::mutex released_lock;
  std::vector<Uuid> released;
};

class ReconcileRig {
 public:
  explicit ReconcileRig(service::ServiceState& service)
      : state(ReconcileState{service, prefs, account, latch, events, "0.5.5"}) {}

  std::vector<std::string> emitted(std::string_view name) const {
    std::vector<std::string> payloads;
    for (const auto& event : events.events_named(name)) payloads.push_back(event.payload);
    return payloads;
  }

  Guarded<settings::Preferences> prefs{settings::default_preferences()};
  service::Account account{""};
  Guarded<std::map<Uuid, service::VoicePermission>>& voice_permissions = account.voice_permissions;
  Guarded<std::vector<service::NetworkRecord>>& joined_networks = account.joined_networks;
  Guarded<std::vector<Json>>& networks = account.networks;
  ReleaseRecordingLatch latch;
  std::mutex& released_lock = latch.released_lock;
  std::vector<Uuid>& released = latch.released;
  RecordingEventSink events;
  ReconcileState state;
};

}  // namespace nubrel::audio_engine::session::testing
