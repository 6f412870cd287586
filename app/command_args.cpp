#include "app/command_args.h"

#include "base/command_argument.h"
#include "base/uuid.h"

namespace nubrel::app {

namespace {

template <class T>
Result<ArgValue> read_as(const nlohmann::json& value) {
  NUBREL_TRY(auto read, from_json_value<T>(value));
  return ArgValue(std::move(read));
}

Result<ArgValue> read_value(const ArgEntry& arg, const nlohmann::json& value,
                            const RecordReaders& readers) {
  switch (arg.type) {
    case ArgType::boolean:
      return read_as<bool>(value);
    case ArgType::text:
      return read_as<std::string>(value);
    case ArgType::f32:
      return read_as<float>(value);
    case ArgType::f64:
      return read_as<double>(value);
    case ArgType::i32:
      return read_as<int32_t>(value);
    case ArgType::i64:
      return read_as<int64_t>(value);
    case ArgType::uuid:
      return read_as<Uuid>(value);
    case ArgType::uuid_array:
      return read_as<std::vector<Uuid>>(value);
    case ArgType::any_json:
      return ArgValue(value);
    case ArgType::record: {
      auto reader = readers.find(arg.record);
      if (reader == readers.end()) return error(errc::command_unavailable);
      NUBREL_TRY(auto record, reader->second(value));
      return ArgValue(std::move(record));
    }
  }
  return error(errc::command_unavailable);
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
    return error(missing_key_reason(command.name, arg.key));
  }
  return read_value(arg, *found, readers);
}

}  // namespace

Result<CommandArgs> read_args(const CommandEntry& command,
                              const std::optional<nlohmann::json>& args,
                              const RecordReaders& readers) {
  std::vector<ArgValue> values;
  values.reserve(command.args.size());
  for (const auto& arg : command.args) {
    auto value = read_arg(command, arg, args, readers);
    if (!value.ok()) {
      return invalid_command_argument(command.name, arg.key, value.error().text());
    }
    values.push_back(std::move(value).value());
  }
  return CommandArgs(std::move(values));
}

}  // namespace nubrel::app
