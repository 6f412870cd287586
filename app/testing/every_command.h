// A body for every command of the table, for tests and fuzzing that treat each command alike.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "app/command_registry.h"

namespace nubrel::app::testing {

// `answer(entry, args)` gives each call's result from its command's row and its arguments record.
template <class Answer>
Status register_every_command(CommandRegistry& registry, Answer answer) {
  Status status;
  for (const auto& row : command_table()) {
    const CommandEntry* entry = &row;
    [&]<class... Records>(CommandArgsList<Records...>) {
      auto add = [&]<class Args>() {
        if (entry->args.id != args_shape<Args>().id) return;
        if (entry->mode == CommandMode::sync) {
          status = registry.add_sync(entry->name, [entry, answer](const Args& args) -> CommandResult {
            return answer(*entry, args);
          });
        } else {
          status = registry.add_task(entry->name, [entry, answer](Args args) -> CommandTask {
            co_return answer(*entry, args);
          });
        }
      };
      (add.template operator()<Records>(), ...);
    }(AllCommandArgs{});
    if (!status.ok()) return status;
  }
  return status;
}

}  // namespace nubrel::app::testing
