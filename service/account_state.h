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

#include "base/async_lock.h"
#include "base/event_sink.h"
#include "base/guarded.h"
#include "base/json.h"
#include "base/result.h"
#include "base/uuid_codec.h"
#include "service/account.h"
#include "service/network_records.h"
#include "service/service_state.h"
#include "service/voice_rooms.h"
#include "settings/engine_targets.h"
#include "settings/preference_services.h"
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

// The push-to-talk latch as the layers below push-to-talk reach it, each call under the latch's
// own lock; the preferences' reset is its first call.
class PttLatchAccess : public settings::PttLatchReset {
 public:
  virtual bool has_target() = 0;
  // Frees the latch when it transmits to that network.
  virtual void release_network(const Uuid& network) = 0;
};

struct AccountState {
  ServiceState& service;
  Guarded<settings::Preferences>& prefs;
  Account& account;
  PttLatchAccess& ptt_latch;
  // The refresh only ever clears the transmit targets.
  settings::TransmitTargets& transmit;
  VoiceRooms& voice;
  RadioTransport& radio;
  EventSink& events;
};

}  // namespace nubrel::service
