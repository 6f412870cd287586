// What the client knows of the signed-in account beside its session: the organisation's and the
// member's names, the networks as last listed and those joined, each room's rights and speakers.
// One owner holds it for the process; the refresh writes it, everything else reads it.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/async_lock.h"
#include "base/guarded.h"
#include "base/json.h"
#include "base/uuid.h"
#include "service/network_records.h"

namespace nubrel::service {

struct VoicePermission {
  bool rx = false;
  bool tx = false;
  friend bool operator==(const VoicePermission&, const VoicePermission&) = default;
};

struct Account {
  explicit Account(std::string organization_name) : organization_name(std::move(organization_name)) {}
  Account(const Account&) = delete;
  Account& operator=(const Account&) = delete;

  // Held by the organisation refresh, so two never overlap.
  AsyncLock refresh_lock;
  Guarded<std::string> organization_name;
  Guarded<std::string> user_name;
  Guarded<std::map<Uuid, VoicePermission>> voice_permissions;
  Guarded<std::vector<NetworkRecord>> joined_networks;
  // As the service wrote them, for the page.
  Guarded<std::vector<Json>> networks;
  Guarded<std::map<std::string, std::vector<std::string>>> speakers;  // by network id text
};

}  // namespace nubrel::service
