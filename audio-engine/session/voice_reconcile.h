// The voice reconcile: brings the open rooms in line with the network list the service has just
// returned. The organisation refresh calls it under its refresh lock, so two never overlap.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "audio-engine/session/voice_room_engine.h"
#include "base/event_sink.h"
#include "base/guarded.h"
#include "base/json.h"
#include "base/result.h"
#include "service/account_state.h"
#include "service/network_records.h"
#include "service/service_state.h"
#include "settings/preferences.h"

namespace nubrel::audio_engine::session {

using platform::livekit::Task;

// What the reconcile reaches outside the engine.
struct ReconcileState {
  service::ServiceState& service;
  Guarded<settings::Preferences>& prefs;
  // Its rights per room and the lists, which the reconcile writes.
  service::Account& account;
  service::PttLatchAccess& ptt_latch;
  EventSink& events;
  std::string client_version;
};

// Fails with the service's code or "invalid_response"; what was done before a failure stays done,
// and the stored lists and "networks-updated" (the list as written) wait for a success. Rooms open in the background:
// the reconcile waits for none, and one that cannot be opened is a "voice-error"
// ("voice_connection_failed") with "DISCONNECTED" for its network.
Task<Status> connect_voice(ReconcileState& state, std::shared_ptr<VoiceRoomEngine> voice,
                           settings::Preferences preferences, service::NetworkList networks);

// The bus of every joined network that has one, from `preferences` and the network records;
// networks without a room get none.
void apply_network_settings(VoiceRoomEngine& voice, const settings::Preferences& preferences,
                            const std::vector<service::NetworkRecord>& joined);

}  // namespace nubrel::audio_engine::session
