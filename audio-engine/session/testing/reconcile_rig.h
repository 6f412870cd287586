// The shared state the reconcile works on, as set-up would hand it over, recording the events
// and the push-to-talk releases.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "audio-engine/session/voice_reconcile.h"
#include "base/event_sink.h"

namespace nubrel::audio_engine::session::testing {

// The list as the service client reads it before it hands it to the reconcile.
inline service::NetworkList read_list(const Json& list) { return *service::read_network_list(list); }

class ReconcileRig {
 public:
  explicit ReconcileRig(service::ServiceState& service)
      : state(ReconcileState{service, prefs, voice_permissions, joined_networks, networks,
                             [this](const Uuid& network) {
                               std::lock_guard lock(released_lock);
                               released.push_back(network);
                             },
                             events, "0.5.5"}) {}

  std::vector<std::string> emitted(std::string_view name) const {
    std::vector<std::string> payloads;
    for (const auto& event : events.events_named(name)) payloads.push_back(event.payload);
    return payloads;
  }

  Guarded<settings::Preferences> prefs{settings::default_preferences()};
  Guarded<std::map<Uuid, service::VoicePermission>> voice_permissions;
  Guarded<std::vector<service::NetworkRecord>> joined_networks;
  Guarded<std::vector<Json>> networks;
  std::mutex released_lock;
  std::vector<Uuid> released;
  RecordingEventSink events;
  ReconcileState state;
};

}  // namespace nubrel::audio_engine::session::testing
