// A command's arguments as a record, read by name from the page's arguments object. The record's
// field table (json_record.h, fields made with `command_arg`) names the keys; fields are read in
// declaration order and the first one that is missing or unreadable fails the call with
// "invalid args `key` for command `name`: reason", the text the page receives in place of an
// error code. An optional argument is a `std::optional` member: absent or null leaves it empty.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/json_record.h"

namespace nubrel {

inline ErrorCode invalid_command_argument(std::string_view command, std::string_view key,
                                          std::string_view reason) {
  return ErrorCode("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                   "`: " + std::string(reason));
}

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Any JSON value, taken as it is (the service request's body).
template <class T>
Result<T> read_argument_value(const Json& json) {
  if constexpr (std::is_same_v<T, Json>) {
    return json;
  } else if constexpr (std::is_same_v<T, std::optional<Json>>) {
    return std::optional<Json>(json);
  } else {
    return JsonCodec<T>::read(json);
  }
}

}  // namespace detail

// Arguments are only read, never written back.
template <class R, class T>
JsonField<R> command_arg(std::string_view name, T R::* member) {
  JsonField<R> field;
  field.name = name;
  field.required = !detail::IsOptional<T>::value;
  field.written = false;
  field.read = [member](const Json& json, R& record) -> Status {
    NUBREL_TRY(record.*member, detail::read_argument_value<T>(json));
    return {};
  };
  field.shape = &json_shape<T>;
  return field;
}

// What the page sent: none for a raw byte payload, else its JSON text parsed once.
using CommandPayload = std::optional<Result<Json>>;

inline CommandPayload parse_command_payload(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return parse_json_text(*text);
}

// A text that did not parse (too deeply nested, say) fails on the first argument; a command
// without arguments reads nothing of it.
template <JsonRecord Args>
Result<Args> read_command_args(std::string_view command, const CommandPayload& payload) {
  const auto& table = json_record_table(JsonTag<Args>{});
  Args record = table.missing();
  for (const auto& field : table.fields()) {
    if (!payload) {
      return invalid_command_argument(command, field.name,
                                      "command " + std::string(command) + " expected a value for key " +
                                          std::string(field.name) +
                                          " but the IPC call used a bytes payload");
    }
    if (!payload->ok()) return invalid_command_argument(command, field.name, payload->error().text());
    const Json& args = payload->value();
    const Json* found = nullptr;
    if (args.is_object()) {
      if (auto member = args.find(field.name); member != args.end()) found = &*member;
    }
    if (found == nullptr || (!field.required && found->is_null())) {
      if (!field.required) continue;
      return invalid_command_argument(command, field.name,
                                      "command " + std::string(command) + " missing required key " +
                                          std::string(field.name));
    }
    auto read = field.read(*found, record);
    if (!read.ok()) return invalid_command_argument(command, field.name, read.error().text());
  }
  return record;
}

template <JsonRecord Args>
Status check_command_args(std::string_view command, const CommandPayload& payload) {
  auto read = read_command_args<Args>(command, payload);
  if (!read.ok()) return read.error();
  return {};
}

}  // namespace nubrel
