// What the voice reconcile takes from the service's network records and the preferences: which
// networks count as joined, each one's mixer bus, and the voice-activation network.
#pragma once

#include <optional>
#include <vector>

#include "base/json.h"
#include "base/uuid_codec.h"
#include "service/network_records.h"
#include "settings/audio_settings.h"
#include "settings/preferences.h"

namespace nubrel::audio_engine::session {

using service::NetworkRecord;

// In list order, the networks joined for voice: inside the open space every joined network;
// elsewhere those of no operation or of the chosen operation.
std::vector<NetworkRecord> select_joined_networks(const settings::Preferences& preferences,
                                                  const std::vector<NetworkRecord>& networks);

// The user's gain, pan and mute for the network's binding key; priority, policy and ducking from
// the network.
settings::BusSettings network_bus_settings(const settings::Preferences& preferences, const NetworkRecord& network);

// The active network when voice activation is on and it is joined with transmit right and without
// a push-to-talk requirement.
std::optional<Uuid> voice_activation_target(const settings::Preferences& preferences,
                                            const std::vector<NetworkRecord>& joined);

}  // namespace nubrel::audio_engine::session
