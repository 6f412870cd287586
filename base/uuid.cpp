#include "base/uuid.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <cctype>

namespace nubrel {

namespace {

ErrorCode uuid_failure(const std::string& reason) {
  return ErrorCode("UUID parsing failed: " + reason);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool starts_with_urn_prefix(std::string_view text) {
  constexpr std::string_view kPrefix = "urn:uuid:";
  if (text.size() < kPrefix.size()) return false;
  for (std::size_t i = 0; i < kPrefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != kPrefix[i]) return false;
  }
  return true;
}

}  // namespace

Result<Uuid> parse_uuid(std::string_view text) {
  std::string_view body = text;
  std::size_t offset = 0;
  switch (text.size()) {
    case 32:
    case 36:
      break;
    case 38:
      if (text.front() != '{' || text.back() != '}') return uuid_failure("invalid group structure");
      offset = 1;
      break;
    case 45:
      if (!starts_with_urn_prefix(text)) return uuid_failure("invalid group structure");
      offset = 9;
      break;
    default:
      return uuid_failure("invalid length: expected 32, 36, 38 or 45 characters, found " +
                          std::to_string(text.size()));
  }
  if (offset > 0) body = text.substr(offset, 36);
  bool hyphenated = body.size() == 36;

  Uuid uuid{};
  std::size_t digit = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    bool hyphen_here = hyphenated && (i == 8 || i == 13 || i == 18 || i == 23);
    if (hyphen_here) {
      if (body[i] != '-') return uuid_failure("invalid group structure");
      continue;
    }
    int value = hex_value(body[i]);
    if (value < 0) {
      return uuid_failure("invalid character: expected [0-9a-fA-F-], found `" +
                          std::string(1, body[i]) + "` at " + std::to_string(offset + i + 1));
    }
    auto& byte = uuid.data[digit / 2];
    byte = static_cast<std::uint8_t>(digit % 2 == 0 ? value << 4 : byte | value);
    ++digit;
  }
  return uuid;
}

bool is_uuid_text(std::string_view text) { return parse_uuid(text).ok(); }

std::string uuid_text(const Uuid& uuid) { return boost::uuids::to_string(uuid); }

Uuid random_uuid() {
  thread_local boost::uuids::random_generator generate;
  return generate();
}

}  // namespace nubrel
