#include "app/dispatcher.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

namespace nubrel::app {

namespace {

void answer(platform::shell::Reply& reply, const CommandResult& result) {
  if (result.ok()) {
    reply.resolve(result->text());
  } else {
    reply.reject(result.error().text());
  }
}

// Without a body the arguments are still read, so a wrong call says what is wrong with it.
CommandResult unavailable(const CommandEntry& entry, const CommandPayload& payload) {
  NUBREL_TRY_STATUS(entry.args.check(entry.name, payload));
  return error(errc::command_unavailable);
}

Result<CommandTask> start_task(const TaskHandler& handler, const CommandPayload& payload) {
  try {
    return handler(payload);
  } catch (const std::exception&) {
    return error(errc::internal_error);
  }
}

// `registry` lives in the coroutine's frame until the task ends, and with it the body.
boost::asio::awaitable<void> run_task([[maybe_unused]] std::shared_ptr<const CommandRegistry> registry,
                                      Result<CommandTask> task, std::shared_ptr<platform::shell::Reply> reply) {
  if (!task.ok()) {
    reply->reject(task.error().text());
    co_return;
  }
  // A body that throws must still answer its call, and nothing may reach the runtime's loop.
  try {
    answer(*reply, co_await std::move(task).value());
  } catch (const std::exception&) {
    reply->reject(std::string(errc::internal_error));
  }
}

}  // namespace

Dispatcher::Dispatcher(std::shared_ptr<const CommandRegistry> registry,
                       std::function<boost::asio::any_io_executor()> task_executor)
    : registry_(std::move(registry)), task_executor_(std::move(task_executor)) {}

bool Dispatcher::invoke_handler(const platform::shell::CommandCall& call) const {
  const CommandEntry* entry = find_command(call.name);
  if (entry == nullptr) return false;
  const CommandPayload payload = parse_command_payload(call.args_json);
  if (entry->mode == CommandMode::task) {
    const TaskHandler* handler = registry_->task_handler(entry->name);
    auto task = handler != nullptr ? start_task(*handler, payload) : Result<CommandTask>(unavailable(*entry, payload).error());
    boost::asio::co_spawn(task_executor_(), run_task(registry_, std::move(task), call.reply), boost::asio::detached);
    return true;
  }

  const SyncHandler* handler = registry_->sync_handler(entry->name);
  if (handler == nullptr) {
    answer(*call.reply, unavailable(*entry, payload));
    return true;
  }
  try {
    answer(*call.reply, (*handler)(payload));
  } catch (const std::exception&) {
    call.reply->reject(std::string(errc::internal_error));
  }
  return true;
}

}  // namespace nubrel::app
