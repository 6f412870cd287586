// One named argument of a command call. A missing or unreadable argument fails before the
// command runs, with the text the page receives in place of an error code.
#pragma once

#include <string>
#include <string_view>

#include "base/json_codec.h"

namespace nubrel {

inline ErrorCode invalid_command_argument(std::string_view command, std::string_view key,
                                          std::string_view reason) {
  return ErrorCode("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                   "`: " + std::string(reason));
}

inline std::string missing_key_reason(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

template <class T>
Result<T> read_command_argument(const Json& args, std::string_view command, std::string_view key) {
  auto member = args.is_object() ? args.find(key) : args.end();
  if (!args.is_object() || member == args.end()) {
    return invalid_command_argument(command, key, missing_key_reason(command, key));
  }
  auto value = from_json_value<T>(*member);
  if (!value.ok()) return invalid_command_argument(command, key, value.error().text());
  return value;
}

}  // namespace nubrel
