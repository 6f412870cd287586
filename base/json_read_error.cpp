#include "base/json_read_error.h"

#include "base/json_number.h"
#include "base/json_writer.h"

namespace nubrel::json_read {

namespace {

std::string backquoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '`';
  out += text;
  out += '`';
  return out;
}

}  // namespace

std::string describe_found(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean " + backquoted(value.get<bool>() ? "true" : "false");
    case Json::value_t::number_unsigned:
      return "integer " + backquoted(std::to_string(value.get<std::uint64_t>()));
    case Json::value_t::number_integer:
      return "integer " + backquoted(std::to_string(value.get<std::int64_t>()));
    case Json::value_t::number_float:
      return "floating point " + backquoted(format_f64(value.get<double>()));
    case Json::value_t::string: {
      std::string text = "string ";
      append_json_string(text, value.get_ref<const std::string&>());
      return text;
    }
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "unexpected value";
  }
}

ErrorCode invalid_type(const Json& found, std::string_view expected) {
  return ErrorCode("invalid type: " + describe_found(found) + ", expected " +
                   std::string(expected));
}

ErrorCode invalid_value(std::string_view found, std::string_view expected) {
  return ErrorCode("invalid value: " + std::string(found) + ", expected " + std::string(expected));
}

ErrorCode invalid_length(std::size_t length, std::string_view expected) {
  return ErrorCode("invalid length " + std::to_string(length) + ", expected " +
                   std::string(expected));
}

ErrorCode missing_field(std::string_view name) {
  return ErrorCode("missing field " + backquoted(name));
}

ErrorCode duplicate_field(std::string_view name) {
  return ErrorCode("duplicate field " + backquoted(name));
}

ErrorCode unknown_variant(std::string_view text, std::span<const std::string_view> accepted) {
  std::string expected;
  if (accepted.empty()) {
    expected = "there are no variants";
  } else if (accepted.size() == 1) {
    expected = backquoted(accepted[0]);
  } else if (accepted.size() == 2) {
    expected = backquoted(accepted[0]) + " or " + backquoted(accepted[1]);
  } else {
    expected = "one of ";
    for (std::size_t i = 0; i < accepted.size(); ++i) {
      if (i > 0) expected += ", ";
      expected += backquoted(accepted[i]);
    }
  }
  return ErrorCode("unknown variant " + backquoted(text) + ", expected " + expected);
}

}  // namespace nubrel::json_read
