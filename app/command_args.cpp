#include "app/command_args.h"

#include <boost/uuid/string_generator.hpp>
#include <cctype>
#include <limits>

namespace nubrel::app {

namespace {

using Failure = ErrorCode;

Failure invalid_type(const nlohmann::json& found, std::string_view expected) {
  return error("invalid type: " + describe_json(found) + ", expected " + std::string(expected));
}

Failure invalid_value(const nlohmann::json& found, std::string_view expected) {
  return error("invalid value: " + describe_json(found) + ", expected " + std::string(expected));
}

bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The four text forms: simple, hyphenated, braced and urn, in either case.
std::optional<Uuid> parse_uuid(std::string_view text) {
  if (text.starts_with("urn:uuid:")) {
    text.remove_prefix(9);
  } else if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
    text = text.substr(1, 36);
  }
  if (text.size() == 36) {
    for (size_t i = 0; i < text.size(); ++i) {
      bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
      if (hyphen_place ? text[i] != '-' : !is_hex(text[i])) return std::nullopt;
    }
  } else if (text.size() == 32) {
    for (char c : text) {
      if (!is_hex(c)) return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  return boost::uuids::string_generator()(std::string(text));
}

Result<Uuid> read_uuid(const nlohmann::json& value) {
  if (!value.is_string()) return invalid_type(value, "a formatted UUID string");
  auto text = value.get_ref<const std::string&>();
  if (auto uuid = parse_uuid(text)) return *uuid;
  return error("invalid UUID text " + value.dump() +
               ": expected 32 hexadecimal digits, with optional hyphens, braces or a urn:uuid: "
               "prefix");
}

template <class Int>
Result<ArgValue> read_integer(const nlohmann::json& value, std::string_view expected) {
  if (value.is_number_unsigned()) {
    auto number = value.get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<Int>::max())) {
      return invalid_value(value, expected);
    }
    return ArgValue(static_cast<Int>(number));
  }
  if (value.is_number_integer()) {
    auto number = value.get<int64_t>();
    if (number < std::numeric_limits<Int>::min() || number > std::numeric_limits<Int>::max()) {
      return invalid_value(value, expected);
    }
    return ArgValue(static_cast<Int>(number));
  }
  return invalid_type(value, expected);
}

Result<ArgValue> read_value(const ArgEntry& arg, const nlohmann::json& value,
                            const RecordReaders& readers) {
  switch (arg.type) {
    case ArgType::boolean:
      if (!value.is_boolean()) return invalid_type(value, "a boolean");
      return ArgValue(value.get<bool>());
    case ArgType::text:
      if (!value.is_string()) return invalid_type(value, "a string");
      return ArgValue(value.get<std::string>());
    case ArgType::f32:
      if (!value.is_number()) return invalid_type(value, "f32");
      return ArgValue(value.get<float>());
    case ArgType::f64:
      if (!value.is_number()) return invalid_type(value, "f64");
      return ArgValue(value.get<double>());
    case ArgType::i32:
      return read_integer<int32_t>(value, "i32");
    case ArgType::i64:
      return read_integer<int64_t>(value, "i64");
    case ArgType::uuid: {
      NUBREL_TRY(auto uuid, read_uuid(value));
      return ArgValue(uuid);
    }
    case ArgType::uuid_array: {
      if (!value.is_array()) return invalid_type(value, "a sequence");
      std::vector<Uuid> uuids;
      for (const auto& item : value) {
        NUBREL_TRY(auto uuid, read_uuid(item));
        uuids.push_back(uuid);
      }
      return ArgValue(std::move(uuids));
    }
    case ArgType::any_json:
      return ArgValue(value);
    case ArgType::record: {
      auto reader = readers.find(arg.record);
      if (reader == readers.end()) return error("command_unavailable");
      NUBREL_TRY(auto record, reader->second(value));
      return ArgValue(std::move(record));
    }
  }
  return error("command_unavailable");
}

Result<ArgValue> read_arg(const CommandEntry& command, const ArgEntry& arg,
                          const std::optional<nlohmann::json>& args, const RecordReaders& readers) {
  if (!args) {
    return error("command " + std::string(command.name) + " expected a value for key " +
                 std::string(arg.key) + " but the IPC call used a bytes payload");
  }
  const nlohmann::json* found = nullptr;
  if (args->is_object()) {
    if (auto it = args->find(arg.key); it != args->end()) found = &*it;
  }
  if (found == nullptr || (arg.optional && found->is_null())) {
    if (arg.optional) return ArgValue(std::monostate{});
    return error("command " + std::string(command.name) + " missing required key " +
                 std::string(arg.key));
  }
  return read_value(arg, *found, readers);
}

}  // namespace

std::string describe_json(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "boolean `" + value.dump() + "`";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case nlohmann::json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case nlohmann::json::value_t::string:
      return "string " + value.dump();
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    default:
      return "bytes";
  }
}

Result<CommandArgs> read_args(const CommandEntry& command,
                              const std::optional<nlohmann::json>& args,
                              const RecordReaders& readers) {
  std::vector<ArgValue> values;
  values.reserve(command.args.size());
  for (const auto& arg : command.args) {
    auto value = read_arg(command, arg, args, readers);
    if (!value.ok()) {
      return error("invalid args `" + std::string(arg.key) + "` for command `" +
                   std::string(command.name) + "`: " + value.error().text());
    }
    values.push_back(std::move(value).value());
  }
  return CommandArgs(std::move(values));
}

}  // namespace nubrel::app
