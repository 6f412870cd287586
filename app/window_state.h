// The main window remembers where it was: moves and resizes are recorded and written to
// "window.json" once the window has been still for a moment; closing writes at once and ends
// the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "app/app_services.h"
#include "app/native.h"

namespace nubrel::app {

enum class MainWindowEvent { moved, resized, close_requested, other };

// Events of windows other than "main" are ignored.
void on_main_window_event(const std::shared_ptr<Native>& native, const std::shared_ptr<const AppServices>& services,
                          std::string_view label, MainWindowEvent event);

void schedule_window_state_save(const std::shared_ptr<Native>& native,
                                const std::shared_ptr<const AppServices>& services, const WindowGeometry& geometry);

// Writes only when no later change was recorded during its sleep.
Task<void> window_state_saver(std::shared_ptr<Native> native, std::shared_ptr<const AppServices> services,
                              std::uint64_t revision);

// Writes the recorded geometry now; nothing recorded, nothing written. Fails with
// "config_unavailable".
Status save_window_state(Native& native);

}  // namespace nubrel::app
