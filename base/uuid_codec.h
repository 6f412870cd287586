// The JSON form of a UUID: its hyphenated text.
#pragma once

#include <string>

#include "base/json_codec.h"
#include "base/uuid.h"

namespace nubrel {

template <>
struct JsonCodec<Uuid> {
  static Result<Uuid> read(const Json& json) {
    if (!json.is_string()) return json_read::invalid_type(json, "a formatted UUID string");
    return parse_uuid(json.get_ref<const std::string&>());
  }
  static void write(JsonTextWriter& writer, const Uuid& uuid) { writer.string(uuid_text(uuid)); }
  static Json value(const Uuid& uuid) { return uuid_text(uuid); }
  static JsonShape shape() { return {JsonShape::Kind::string}; }
};

}  // namespace nubrel
