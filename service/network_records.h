// The service's network objects, read here once into the records the client acts on. An open
// space's networks are first rewritten so that the reconcile, push-to-talk and the page treat
// them like an organisation's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/uuid_codec.h"
#include "settings/audio_settings.h"

namespace nubrel::service {

// The open-space answer's "networks", each normalised; an empty array when it has none.
Json parse_networks(const Json& answer);

Json normalize_open_space_network(const Json& network, const Json& answer);

// One network as the client acts on it. Each flag is true only for the JSON boolean true.
struct NetworkRecord {
  // "id" as a UUID, in whatever case the service writes it; nothing when it is no UUID text.
  std::optional<Uuid> id;
  // Only a text is a binding key.
  std::optional<std::string> binding_key;
  bool joined = false;
  bool rx = false;
  bool tx = false;
  bool ptt_required = false;
  // An absent or null "operation_id"; a text that is no UUID is of no operation one can choose.
  bool of_no_operation = true;
  std::optional<Uuid> operation;
  // The low 32 bits of a whole number within the signed 64-bit range; 0 for anything else.
  std::int32_t priority = 0;
  settings::MixPolicy policy = settings::MixPolicy::mix;
  float duck_db = -12.0f;
  friend bool operator==(const NetworkRecord&, const NetworkRecord&) = default;
};

NetworkRecord read_network_record(const Json& network);

// The service's network list: each object's record, in list order, and the list as written,
// which reaches the page unread.
struct NetworkList {
  std::vector<Json> written;
  std::vector<NetworkRecord> records;
};

// Fails with "invalid_response" when the list is no array.
Result<NetworkList> read_network_list(const Json& networks);

}  // namespace nubrel::service
