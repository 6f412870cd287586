// The page's 49 commands: their names, how they run and the arguments they read, in order.
#pragma once

#include <span>
#include <string_view>

namespace nubrel::app {

enum class CommandMode { sync, task };

enum class ArgType {
  boolean,
  text,
  f32,
  f64,
  i32,
  i64,
  uuid,
  uuid_array,
  any_json,
  record,  // read by the reader registered under `record`
};

struct ArgEntry {
  std::string_view key;
  ArgType type;
  bool optional = false;
  std::string_view record = {};  // "Dsp", "Preferences", "OverlayOptions"
};

struct CommandEntry {
  std::string_view name;
  CommandMode mode;
  std::span<const ArgEntry> args;
};

std::span<const CommandEntry> command_table();

// Exact, case-sensitive match; nothing for every other name.
const CommandEntry* find_command(std::string_view name);

}  // namespace nubrel::app
