// Where subsystems register the bodies of their commands; a command without a body answers
// "command_unavailable".
#pragma once

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/command_args.h"
#include "base/result.h"

namespace nubrel::app {

// JSON null for success without a value.
using CommandResult = Result<nlohmann::json>;
using SyncBody = std::function<CommandResult(const CommandArgs&)>;
using TaskBody = std::function<boost::asio::awaitable<CommandResult>(CommandArgs)>;

class CommandRegistry {
 public:
  // Fail with "unknown_command" for a name outside the table and "wrong_command_mode" when the
  // table runs the command the other way.
  Status add_sync(std::string_view name, SyncBody body);
  Status add_task(std::string_view name, TaskBody body);
  void add_record_reader(std::string record, RecordReader reader);

  const SyncBody* sync_body(std::string_view name) const;
  const TaskBody* task_body(std::string_view name) const;
  const RecordReaders& record_readers() const { return readers_; }

 private:
  std::map<std::string, SyncBody, std::less<>> sync_;
  std::map<std::string, TaskBody, std::less<>> tasks_;
  RecordReaders readers_;
};

}  // namespace nubrel::app
