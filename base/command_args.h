// One named argument of a command call. A missing or unreadable argument fails before the
// command runs, with the text the page receives in place of an error code.
#pragma once

#include <string>
#include <string_view>

#include "base/json_codec.h"

namespace nubrel {

template <class T>
Result<T> read_command_argument(const Json& args, std::string_view command, std::string_view key) {
  auto wrapped = [&](const std::string& reason) {
    return ErrorCode("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                     "`: " + reason);
  };
  auto member = args.is_object() ? args.find(key) : args.end();
  if (!args.is_object() || member == args.end()) {
    return wrapped("command " + std::string(command) + " missing required key " + std::string(key));
  }
  auto value = from_json_value<T>(*member);
  if (!value.ok()) return wrapped(value.error().text());
  return value;
}

}  // namespace nubrel
