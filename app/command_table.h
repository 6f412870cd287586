// The page's 50 commands: their names, how they run and the record their arguments are read into.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "base/command_arguments.h"

namespace nubrel::app {

enum class CommandMode { sync, task };

// A command's arguments record without its type: what the table and the dispatcher need of it.
struct CommandArgsShape {
  const void* id = nullptr;
  std::vector<CommandArgKey> (*keys)() = nullptr;
  Status (*check)(std::string_view command, const CommandPayload& payload) = nullptr;
};

namespace detail {
template <class Args>
inline constexpr char kArgsId = 0;
}  // namespace detail

template <JsonRecord Args>
constexpr CommandArgsShape args_shape() {
  return {&detail::kArgsId<Args>, &command_arg_keys<Args>, &check_command_args<Args>};
}

struct CommandEntry {
  std::string_view name;
  CommandMode mode;
  CommandArgsShape args;
};

std::span<const CommandEntry> command_table();

// Exact, case-sensitive match; nothing for every other name.
const CommandEntry* find_command(std::string_view name);

}  // namespace nubrel::app
