#include "app/ptt/global_shortcuts.h"

#include <algorithm>

#include "input-engine/input_event.h"

namespace nubrel::app::ptt {

namespace {

struct Description {
  std::string_view action;
  const char* english;
  const char* french;
};
// The page's own words for the three general actions.
constexpr Description kDescriptions[] = {
    {"common", "Common PTT", "PTT commun"},
    {"next", "Next network", "Réseau suivant"},
    {"previous", "Previous network", "Réseau précédent"},
};

std::string description_of(const std::string& action, const std::string& language) {
  for (const auto& description : kDescriptions) {
    if (description.action == action)
      return language == "en" ? description.english : description.french;
  }
  return "PTT · " + action;
}

bool is_controller_code(std::uint16_t code) {
  return code >= input_engine::kFirstControllerCode && code != input_engine::kDeviceRemovedCode;
}

}  // namespace

std::string shortcut_id(const settings::Binding& binding) {
  std::string id = binding.action + ":";
  for (std::uint16_t modifier : binding.modifiers) id += std::to_string(modifier) + "+";
  return id + std::to_string(binding.code);
}

std::vector<input_engine::GlobalShortcut> global_shortcuts_of(const settings::Preferences& prefs) {
  std::vector<input_engine::GlobalShortcut> shortcuts;
  for (const auto& binding : prefs.bindings) {
    std::string id = shortcut_id(binding);
    if (std::any_of(shortcuts.begin(), shortcuts.end(), [&](const auto& s) { return s.id == id; }))
      continue;
    shortcuts.push_back({std::move(id), description_of(binding.action, prefs.language),
                         binding.modifiers, binding.code});
  }
  return shortcuts;
}

Json global_shortcuts_reply(const std::vector<settings::Binding>& bindings,
                            const input_engine::GlobalShortcutsState& state) {
  Json reply = Json::array();
  for (const auto& binding : bindings) {
    bool global = state.keys == input_engine::GlobalKeys::display;
    Json trigger = nullptr;
    if (state.keys == input_engine::GlobalKeys::portal) {
      auto taken = std::find_if(state.taken.begin(), state.taken.end(),
                                [id = shortcut_id(binding)](const auto& t) { return t.id == id; });
      global = taken != state.taken.end() && !taken->trigger.empty();
      if (global && !taken->as_requested) trigger = taken->trigger;
    }
    // Controllers are read without a window, whatever the session.
    global = global || is_controller_code(binding.code);
    reply.push_back({{"action", binding.action},
                     {"device", binding.device},
                     {"code", binding.code},
                     {"modifiers", binding.modifiers},
                     {"global", global},
                     {"trigger", trigger}});
  }
  return reply;
}

}  // namespace nubrel::app::ptt
