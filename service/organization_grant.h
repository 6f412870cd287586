// What the service's organisation list grants the member in the chosen organisation.
#pragma once

#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "base/uuid_codec.h"

namespace nubrel::service {

struct OrganizationGrant {
  std::optional<std::string> name;          // the organisation's, when the answer gives a text
  std::optional<std::string> display_name;  // the member's inside it
  friend bool operator==(const OrganizationGrant&, const OrganizationGrant&) = default;
};

// The first listed organisation whose "id" names `organization` must have "service_available"
// and "client_access" true. Fails with "invalid_response" for an answer that is no array,
// "client_access_required" or "subscription_required".
Result<OrganizationGrant> read_organization_grant(const Json& listed, const Uuid& organization);

}  // namespace nubrel::service
