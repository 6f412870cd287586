#include "audio-engine/session/network_reading.h"

#include <string>

namespace nubrel::audio_engine::session {

std::vector<NetworkRecord> select_joined_networks(const settings::Preferences& preferences,
                                                  const std::vector<NetworkRecord>& networks) {
  std::vector<NetworkRecord> joined;
  for (const NetworkRecord& network : networks) {
    if (!network.joined) continue;
    if (preferences.open_nubrel_token || network.of_no_operation || network.operation == preferences.operation) {
      joined.push_back(network);
    }
  }
  return joined;
}

settings::BusSettings network_bus_settings(const settings::Preferences& preferences, const NetworkRecord& network) {
  const std::string binding = network.binding_key.value_or(std::string());
  settings::BusSettings bus;
  if (const auto found = preferences.network_settings.find(binding); found != preferences.network_settings.end()) {
    bus = found->second;
  }
  bus.priority = network.priority;
  bus.policy = network.policy;
  bus.duck_db = network.duck_db;
  return bus;
}

std::optional<Uuid> voice_activation_target(const settings::Preferences& preferences,
                                            const std::vector<NetworkRecord>& joined) {
  if (!preferences.voice_activation || !preferences.active_network) return std::nullopt;
  for (const NetworkRecord& network : joined) {
    if (network.id != preferences.active_network) continue;
    if (network.tx && !network.ptt_required) return preferences.active_network;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace nubrel::audio_engine::session
