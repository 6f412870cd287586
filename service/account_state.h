// What the organisation refresh, the events stream and the service commands reach of the shared
// state and of the subsystems around them. The set-up builds the real ones; tests use fakes where
// the real part is another subsystem.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio-engine/engine.h"
#include "base/async_lock.h"
#include "base/event_sink.h"
#include "base/guarded.h"
#include "base/json.h"
#include "base/result.h"
#include "base/uuid_codec.h"
#include "service/service_state.h"
#include "settings/preferences.h"

namespace nubrel::service {

class RadioTransport {
 public:
  virtual ~RadioTransport() = default;
  virtual boost::asio::awaitable<void> reset_radio_transport() = 0;
  virtual bool is_radio_transport_running() = 0;
  virtual std::optional<std::string> current_broadcast_media() = 0;
  virtual boost::asio::awaitable<void> refresh_radio_state() = 0;
};

// The push-to-talk latch, each call under the latch's own lock.
class PttLatchAccess {
 public:
  virtual ~PttLatchAccess() = default;
  virtual bool has_target() = 0;
  virtual void clear_ptt_latch() = 0;
};

struct VoicePermission {
  bool rx = false;
  bool tx = false;
  friend bool operator==(const VoicePermission&, const VoicePermission&) = default;
};

struct AccountState {
  ServiceState& service;
  Guarded<settings::Preferences>& prefs;
  AsyncLock& refresh_lock;
  Guarded<std::string>& organization_name;
  Guarded<std::string>& user_name;
  Guarded<std::map<Uuid, VoicePermission>>& voice_permissions;
  Guarded<std::vector<Json>>& joined_networks;
  Guarded<std::vector<Json>>& networks;
  Guarded<std::map<std::string, std::vector<std::string>>>& speakers;
  PttLatchAccess& ptt_latch;
  // The refresh only ever clears the transmit targets.
  audio_engine::TransmitTargets& transmit;
  audio_engine::VoiceRooms& voice;
  RadioTransport& radio;
  EventSink& events;
};

}  // namespace nubrel::service
