#include "app/dispatcher.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "base/command_argument.h"

namespace nubrel::app {

namespace {

// Arguments that are no JSON text (too deeply nested, say) fail on the command's first argument.
Result<CommandArgs> read_call_args(const CommandEntry& entry, const platform::shell::CommandCall& call,
                                   const RecordReaders& readers) {
  if (!call.args_json) return read_args(entry, std::nullopt, readers);
  auto parsed = parse_json_text(*call.args_json);
  if (!parsed.ok() && !entry.args.empty()) {
    return invalid_command_argument(entry.name, entry.args.front().key, parsed.error().text());
  }
  return read_args(entry, parsed.value_or(nlohmann::json()), readers);
}

void answer(platform::shell::Reply& reply, const CommandResult& result) {
  if (result.ok()) {
    reply.resolve(result->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  } else {
    reply.reject(result.error().text());
  }
}

boost::asio::awaitable<void> run_task(std::shared_ptr<const CommandRegistry> registry,
                                      const CommandEntry* entry, Result<CommandArgs> read,
                                      std::shared_ptr<platform::shell::Reply> reply) {
  if (!read.ok()) {
    reply->reject(read.error().text());
    co_return;
  }
  const TaskBody* body = registry->task_body(entry->name);
  if (body == nullptr) {
    reply->reject(std::string(errc::command_unavailable));
    co_return;
  }
  // A body that throws must still answer its call, and nothing may reach the runtime's loop.
  try {
    answer(*reply, co_await (*body)(std::move(read).value()));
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
  if (entry->mode == CommandMode::task) {
    boost::asio::co_spawn(task_executor_(),
                          run_task(registry_, entry, read_call_args(*entry, call, registry_->record_readers()),
                                   call.reply),
                          boost::asio::detached);
    return true;
  }

  auto read = read_call_args(*entry, call, registry_->record_readers());
  if (!read.ok()) {
    call.reply->reject(read.error().text());
    return true;
  }
  const SyncBody* body = registry_->sync_body(entry->name);
  if (body == nullptr) {
    call.reply->reject(std::string(errc::command_unavailable));
    return true;
  }
  try {
    answer(*call.reply, (*body)(read.value()));
  } catch (const std::exception&) {
    call.reply->reject(std::string(errc::internal_error));
  }
  return true;
}

}  // namespace nubrel::app
