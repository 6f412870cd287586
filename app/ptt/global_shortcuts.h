// The bindings as the desktop's global shortcuts, and what the page learns of them: whether each
// binding acts while another program has the focus, and the trigger really in force where the
// desktop chose another.
#pragma once

#include <string>
#include <vector>

#include "base/json.h"
#include "input-engine/global_shortcuts.h"
#include "settings/preferences.h"

namespace nubrel::app::ptt {

// A binding's shortcut id: its action, its modifiers and its code ("common:17+16+120"), so a
// changed combination is a new shortcut for the desktop.
std::string shortcut_id(const settings::Binding& binding);

// One shortcut per distinct binding, described in the preferences' language. Which of them the
// desktop can be asked for is the input engine's to decide.
std::vector<input_engine::GlobalShortcut> global_shortcuts_of(const settings::Preferences& prefs);

// For each binding in order, an object with its "action", "device", "code" and "modifiers",
// "global" (whether it acts whichever program has the focus) and "trigger" (the desktop's
// trigger when it is not the binding's own, else null): the reply of "global_shortcuts" and the
// payload of "global-shortcuts-updated".
Json global_shortcuts_reply(const std::vector<settings::Binding>& bindings,
                            const input_engine::GlobalShortcutsState& state);

}  // namespace nubrel::app::ptt
