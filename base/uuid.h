// UUIDs: read in the four standard text forms (simple, hyphenated, braced, urn:uuid:; hex
// digits in either case), written hyphenated in lower case.
#pragma once

#include <boost/uuid/uuid.hpp>
#include <string>
#include <string_view>

#include "base/json_codec.h"
#include "base/result.h"

namespace nubrel {

using Uuid = boost::uuids::uuid;

// Fails with a message beginning "UUID parsing failed: ".
Result<Uuid> parse_uuid(std::string_view text);

bool is_uuid_text(std::string_view text);

std::string uuid_text(const Uuid& uuid);

// A random version-4 UUID.
Uuid random_uuid();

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
