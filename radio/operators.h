// The organisation's radio operators, as the service lists them for the selected organisation.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/uuid_codec.h"
#include "radio/radio_context.h"

namespace nubrel::radio {

struct RadioRegisseur {
  Uuid id{};
  std::string name;
  std::optional<std::string> avatar;  // the service's value, passed on unread
  bool is_me = false;
  friend bool operator==(const RadioRegisseur&, const RadioRegisseur&) = default;
};

// An array of operator objects: `id` (a UUID text) and `name` (a text) required, `avatar` a
// text or null, `is_me` a boolean when present; other keys dropped. The first bad element
// fails the whole list.
Result<std::vector<RadioRegisseur>> read_radio_regisseurs(const Json& answer);

// Compact, each object with exactly `id`, `name`, `avatar`, `is_me` in this order.
std::string radio_regisseurs_to_json(const std::vector<RadioRegisseur>& regisseurs);

// Fails with errc::organization_required (nothing sent), the request's code, or errc::invalid_response.
Task<Result<Json>> radio_regisseurs(std::shared_ptr<RadioContext> context);

}  // namespace nubrel::radio
