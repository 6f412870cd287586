// UUIDs: read in the four standard text forms (simple, hyphenated, braced, urn:uuid:; hex
// digits in either case), written hyphenated in lower case. Their JSON form is in
// base/uuid_codec.h, so that a file holding a UUID does not pay for JSON.
#pragma once

#include <boost/uuid/uuid.hpp>
#include <string>
#include <string_view>

#include "base/result.h"

namespace nubrel {

using Uuid = boost::uuids::uuid;

// Fails with a message beginning "UUID parsing failed: ".
Result<Uuid> parse_uuid(std::string_view text);

bool is_uuid_text(std::string_view text);

std::string uuid_text(const Uuid& uuid);

// A random version-4 UUID.
Uuid random_uuid();

}  // namespace nubrel
