#include "service/network_records.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/error_codes.h"
#include "base/json_number.h"

namespace nubrel::service {

namespace {

const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

Json member_or_null(const Json& value, const char* name) {
  const Json* found = member(value, name);
  return found ? *found : Json(nullptr);
}

bool flag(const Json& network, const char* key) {
  const Json* value = member(network, key);
  return value && value->is_boolean() && value->get<bool>();
}

std::int32_t priority_of(const Json* value) {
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

Json normalize_open_space_network(const Json& network, const Json& answer) {
  Json copy = network.is_null() ? Json::object() : network;
  Json id = member_or_null(copy, "id");
  copy["organization_id"] = member_or_null(answer, "organization_id");
  copy["operation_id"] = nullptr;
  copy["binding_key"] = std::move(id);
  copy["scope"] = "COLLABORATIVE";
  copy["state"] = "ACTIVE";
  copy["policy"] = "MANAGED";
  copy["joined"] = true;
  copy["joinable"] = false;
  copy["self_join"] = false;
  copy["self_leave"] = false;
  copy["broadcast"] = false;
  copy["locked"] = true;
  copy["radio"] = false;
  copy["revision"] = std::uint64_t{0};
  copy["availability"] = "AVAILABLE";
  return copy;
}

Json parse_networks(const Json& answer) {
  Json networks = Json::array();
  const Json listed = member_or_null(answer, "networks");
  if (!listed.is_array()) return networks;
  for (const auto& network : listed) {
    // Anything that cannot take members is left out rather than failing the whole space.
    if (!network.is_object() && !network.is_null()) continue;
    networks.push_back(normalize_open_space_network(network, answer));
  }
  return networks;
}

NetworkRecord read_network_record(const Json& network) {
  NetworkRecord record;
  if (const Json* id = member(network, "id")) {
    if (auto parsed = from_json_value<Uuid>(*id); parsed.ok()) record.id = *parsed;
  }
  if (const Json* key = member(network, "binding_key"); key && key->is_string()) {
    record.binding_key = key->get<std::string>();
  }
  record.joined = flag(network, "joined");
  record.rx = flag(network, "rx");
  record.tx = flag(network, "tx");
  record.ptt_required = flag(network, "ptt_required");
  const Json* operation = member(network, "operation_id");
  record.of_no_operation = !operation || operation->is_null();
  if (operation && operation->is_string()) {
    if (auto parsed = parse_uuid(operation->get_ref<const std::string&>()); parsed.ok()) record.operation = *parsed;
  }
  record.priority = priority_of(member(network, "priority"));
  if (const Json* policy = member(network, "audio_policy")) {
    if (auto parsed = settings::parse_mix_policy(*policy); parsed.ok()) record.policy = *parsed;
  }
  if (const Json* duck = member(network, "duck_db"); duck && duck->is_number()) {
    record.duck_db = narrow_to_f32(duck->get<double>());
  }
  return record;
}

Result<NetworkList> read_network_list(const Json& networks) {
  if (!networks.is_array()) return error(errc::invalid_response);
  NetworkList list;
  for (const Json& network : networks) {
    list.written.push_back(network);
    list.records.push_back(read_network_record(network));
  }
  return list;
}

}  // namespace nubrel::service
