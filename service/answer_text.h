// The one reading of a text member in the service's answers, which every reader of them shares.
#pragma once

#include <optional>
#include <string>

#include "base/json.h"

namespace nubrel::service {

// Nothing for a missing member, one of another type, or an answer that is no object.
inline std::optional<std::string> text_member(const Json& answer, const char* name) {
  if (!answer.is_object()) return std::nullopt;
  const auto found = answer.find(name);
  if (found == answer.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace nubrel::service
