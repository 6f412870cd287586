// What the voice reconcile reads from the service's network objects and the preferences: which
// networks count as joined, each one's mixer bus, and the voice-activation network.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/uuid_codec.h"
#include "settings/audio_settings.h"
#include "settings/preferences.h"

namespace nubrel::audio_engine::session {

// Copies, in list order, of the networks joined for voice: inside the open space every joined
// network; elsewhere those of no operation or of the chosen operation.
std::vector<Json> select_joined_networks(const settings::Preferences& preferences, const Json& networks);

// The user's gain, pan and mute for the network's binding key; priority, policy and ducking from
// the network object.
settings::BusSettings network_bus_settings(const settings::Preferences& preferences, const Json& network);

// The network's "id" read as a UUID, in whatever case the service writes it.
std::optional<Uuid> network_id(const Json& network);

// True only for the JSON boolean true.
bool json_flag(const Json& network, const char* key);

// The active network when voice activation is on and it is joined with transmit right and without
// a push-to-talk requirement.
std::optional<Uuid> voice_activation_target(const settings::Preferences& preferences, const std::vector<Json>& joined);

}  // namespace nubrel::audio_engine::session
