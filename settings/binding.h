// One input (a key, mouse or controller button on one device, with held modifiers) tied to a
// push-to-talk action, with the display texts the page shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json_record.h"

namespace nubrel::settings {

struct Binding {
  std::string device;  // "raw:" and the device's interface name, compared byte for byte
  std::uint16_t code = 0;
  std::string action;  // "common", "next", "previous" or a network's binding key
  std::vector<std::uint16_t> modifiers;
  std::vector<std::string> modifier_names;
  std::optional<std::string> shortcut;
  std::optional<std::string> device_name;
  std::optional<std::string> key_name;
  friend bool operator==(const Binding&, const Binding&) = default;
};

const JsonRecordTable<Binding>& json_record_table(JsonTag<Binding>);

// Recomputes `modifier_names` and fills a missing `shortcut`; a stored shortcut is kept.
void refresh_binding_texts(Binding& binding);

}  // namespace nubrel::settings
