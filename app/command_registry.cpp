#include "app/command_registry.h"

namespace nubrel::app {

namespace {

Status check_mode(std::string_view name, CommandMode mode) {
  const CommandEntry* entry = find_command(name);
  if (entry == nullptr) return error(errc::unknown_command);
  if (entry->mode != mode) return error(errc::wrong_command_mode);
  return {};
}

template <class Body>
const Body* find_body(const std::map<std::string, Body, std::less<>>& bodies,
                      std::string_view name) {
  auto found = bodies.find(name);
  return found == bodies.end() ? nullptr : &found->second;
}

}  // namespace

Status CommandRegistry::add_sync(std::string_view name, SyncBody body) {
  NUBREL_TRY_STATUS(check_mode(name, CommandMode::sync));
  sync_[std::string(name)] = std::move(body);
  return {};
}

Status CommandRegistry::add_task(std::string_view name, TaskBody body) {
  NUBREL_TRY_STATUS(check_mode(name, CommandMode::task));
  tasks_[std::string(name)] = std::move(body);
  return {};
}

void CommandRegistry::add_record_reader(std::string record, RecordReader reader) {
  readers_[std::move(record)] = std::move(reader);
}

const SyncBody* CommandRegistry::sync_body(std::string_view name) const {
  return find_body(sync_, name);
}

const TaskBody* CommandRegistry::task_body(std::string_view name) const {
  return find_body(tasks_, name);
}

}  // namespace nubrel::app
