// Network records stay the service's JSON objects; an open space's networks are rewritten so
// that the reconcile, push-to-talk and the page treat them like an organisation's.
#pragma once

#include "base/json.h"

namespace nubrel::service {

// The open-space answer's "networks", each normalised; an empty array when it has none.
Json parse_networks(const Json& answer);

Json normalize_open_space_network(const Json& network, const Json& answer);

}  // namespace nubrel::service
