#include "audio-engine/session/network_reading.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/json_number.h"

namespace nubrel::audio_engine::session {
namespace {

const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::optional<Uuid> operation_of(const Json& network) {
  const Json* value = member(network, "operation_id");
  if (!value || !value->is_string()) return std::nullopt;
  auto parsed = parse_uuid(value->get_ref<const std::string&>());
  if (!parsed.ok()) return std::nullopt;
  return *parsed;
}

bool without_operation(const Json& network) {
  const Json* value = member(network, "operation_id");
  return !value || value->is_null();
}

// The low 32 bits of a whole number within the signed 64-bit range; 0 for anything else.
std::int32_t priority_of(const Json& network) {
  const Json* value = member(network, "priority");
  if (!value) return 0;
  std::int64_t whole = 0;
  if (value->is_number_integer() && !value->is_number_unsigned()) {
    whole = value->get<std::int64_t>();
  } else if (value->is_number_unsigned()) {
    const auto unsigned_value = value->get<std::uint64_t>();
    if (unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return 0;
    whole = static_cast<std::int64_t>(unsigned_value);
  } else if (value->is_number_float()) {
    const double number = value->get<double>();
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!std::isfinite(number) || std::trunc(number) != number || number >= 9223372036854775808.0 ||
        number < -9223372036854775808.0) {
      return 0;
    }
    whole = static_cast<std::int64_t>(number);
  } else {
    return 0;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole)));
}

}  // namespace

bool json_flag(const Json& network, const char* key) {
  const Json* value = member(network, key);
  return value && value->is_boolean() && value->get<bool>();
}

std::vector<Json> select_joined_networks(const settings::Preferences& preferences, const Json& networks) {
  std::vector<Json> joined;
  if (!networks.is_array()) return joined;
  for (const Json& network : networks) {
    if (!json_flag(network, "joined")) continue;
    if (preferences.open_nubrel_token || without_operation(network) || operation_of(network) == preferences.operation) {
      joined.push_back(network);
    }
  }
  return joined;
}

settings::BusSettings network_bus_settings(const settings::Preferences& preferences, const Json& network) {
  const Json* key = member(network, "binding_key");
  const std::string binding = key && key->is_string() ? key->get<std::string>() : std::string();
  settings::BusSettings bus;
  if (const auto found = preferences.network_settings.find(binding); found != preferences.network_settings.end()) {
    bus = found->second;
  }
  bus.priority = priority_of(network);
  bus.policy = settings::MixPolicy::mix;
  if (const Json* policy = member(network, "audio_policy")) {
    if (auto parsed = settings::parse_mix_policy(*policy); parsed.ok()) bus.policy = *parsed;
  }
  bus.duck_db = -12.0f;
  if (const Json* duck = member(network, "duck_db"); duck && duck->is_number()) {
    bus.duck_db = narrow_to_f32(duck->get<double>());
  }
  return bus;
}

std::optional<Uuid> network_id(const Json& network) {
  const Json* id = member(network, "id");
  if (!id) return std::nullopt;
  auto parsed = from_json_value<Uuid>(*id);
  return parsed.ok() ? std::optional<Uuid>(*parsed) : std::nullopt;
}

std::optional<Uuid> voice_activation_target(const settings::Preferences& preferences, const std::vector<Json>& joined) {
  if (!preferences.voice_activation || !preferences.active_network) return std::nullopt;
  for (const Json& network : joined) {
    if (network_id(network) != preferences.active_network) continue;
    if (json_flag(network, "tx") && !json_flag(network, "ptt_required")) return preferences.active_network;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace nubrel::audio_engine::session
