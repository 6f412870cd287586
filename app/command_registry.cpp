#include "app/command_registry.h"

namespace nubrel::app {

namespace {

template <class Handler>
const Handler* find_handler(const std::map<std::string, Handler, std::less<>>& handlers, std::string_view name) {
  auto found = handlers.find(name);
  return found == handlers.end() ? nullptr : &found->second;
}

}  // namespace

Result<std::string_view> CommandRegistry::check(std::string_view name, CommandMode mode, const CommandArgsShape& args) {
  const CommandEntry* entry = find_command(name);
  if (entry == nullptr) return error(errc::unknown_command);
  if (entry->mode != mode) return error(errc::wrong_command_mode);
  if (entry->args.id != args.id) return error(errc::wrong_command_args);
  return entry->name;
}

const SyncHandler* CommandRegistry::sync_handler(std::string_view name) const { return find_handler(sync_, name); }

const TaskHandler* CommandRegistry::task_handler(std::string_view name) const { return find_handler(tasks_, name); }

}  // namespace nubrel::app
