#include "service/organization_grant.h"

#include "service/answer_text.h"

namespace nubrel::service {

namespace {

// Ids are compared as UUIDs, so a service that writes them in capitals still matches.
const Json* find_by_id(const Json& organizations, const Uuid& id) {
  for (const auto& organization : organizations) {
    if (!organization.is_object()) continue;
    auto found = organization.find("id");
    if (found == organization.end() || !found->is_string()) continue;
    auto parsed = parse_uuid(found->get_ref<const std::string&>());
    if (parsed.ok() && *parsed == id) return &organization;
  }
  return nullptr;
}

bool is_true(const Json& object, const char* name) {
  auto found = object.find(name);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

Result<OrganizationGrant> read_organization_grant(const Json& listed, const Uuid& organization) {
  if (!listed.is_array()) return error(errc::invalid_response);
  const Json* found = find_by_id(listed, organization);
  if (found == nullptr) return error(errc::client_access_required);
  if (!is_true(*found, "service_available")) return error(errc::subscription_required);
  if (!is_true(*found, "client_access")) return error(errc::client_access_required);
  return OrganizationGrant{text_member(*found, "name"), text_member(*found, "display_name")};
}

}  // namespace nubrel::service
