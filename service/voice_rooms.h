// What the account's refresh and the updater ask of the voice rooms. Declared here, below the
// engine, which takes it as its role.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "base/result.h"
#include "service/network_records.h"
#include "settings/preferences.h"

namespace nubrel::service {

// The voice reconcile and leaving every room.
class VoiceRooms {
 public:
  virtual ~VoiceRooms() = default;
  virtual boost::asio::awaitable<Status> connect_voice(settings::Preferences preferences,
                                                       NetworkList networks) = 0;
  virtual boost::asio::awaitable<void> disconnect_voice() = 0;
  // At once, whatever the service does: the mixer bus of every joined network with a room
  // takes its gain, pan and mute from these preferences.
  virtual void apply_network_settings(const settings::Preferences& preferences) = 0;
};

}  // namespace nubrel::service
