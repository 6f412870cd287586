// Reading a command's arguments out of the page's call, in table order, with the page's texts.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/command_table.h"
#include "base/result.h"
#include "base/uuid.h"

namespace nubrel::app {


// std::monostate stands for an optional argument that was absent or null; std::any holds a
// record as its reader made it.
using ArgValue = std::variant<std::monostate, bool, std::string, float, double, int32_t, int64_t,
                              Uuid, std::vector<Uuid>, nlohmann::json, std::any>;

class CommandArgs {
 public:
  CommandArgs() = default;
  explicit CommandArgs(std::vector<ArgValue> values) : values_(std::move(values)) {}

  template <class T>
  const T& get(size_t index) const {
    return std::get<T>(values_.at(index));
  }
  template <class T>
  std::optional<T> optional(size_t index) const {
    const auto& value = values_.at(index);
    if (std::holds_alternative<std::monostate>(value)) return std::nullopt;
    return std::get<T>(value);
  }
  template <class Record>
  const Record& record(size_t index) const {
    return *std::any_cast<Record>(&std::get<std::any>(values_.at(index)));
  }
  bool present(size_t index) const {
    return !std::holds_alternative<std::monostate>(values_.at(index));
  }
  size_t size() const { return values_.size(); }

 private:
  std::vector<ArgValue> values_;
};

// A record's reader gives the record or the reader's own error text.
using RecordReader = std::function<Result<std::any>(const nlohmann::json&)>;
using RecordReaders = std::map<std::string, RecordReader, std::less<>>;

// `args` is none when the call carried a raw byte payload. The first argument that fails ends
// the reading with "invalid args `key` for command `name`: reason".
Result<CommandArgs> read_args(const CommandEntry& command,
                              const std::optional<nlohmann::json>& args,
                              const RecordReaders& readers);

}  // namespace nubrel::app
