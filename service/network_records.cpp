#include "service/network_records.h"

#include <cstdint>

namespace nubrel::service {

namespace {

Json member_or_null(const Json& value, const char* name) {
  if (!value.is_object()) return nullptr;
  auto found = value.find(name);
  return found == value.end() ? Json(nullptr) : *found;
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

}  // namespace nubrel::service
