// The update endpoint's answer when an update is offered.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace nubrel::service {

struct OfferedUpdate {
  std::string version;
  std::optional<std::string> body;
  std::string url;
  std::string signature;
  std::string package;  // its kind: "deb" or "tree" (service/updater.h)
  friend bool operator==(const OfferedUpdate&, const OfferedUpdate&) = default;
};

// One JSON object with the texts "version", "url", "signature" and "package", and "body" when it is
// a text; other members are skipped. Fails with "update_unavailable".
Result<OfferedUpdate> read_update_offer(std::string_view answer);

}  // namespace nubrel::service
