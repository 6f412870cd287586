// The overlay window: a small transparent window above all others showing the organisation,
// the joined networks and who speaks. One operation applies a mode to it; five commands of the
// page read and change it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/app_services.h"
#include "app/command_registry.h"
#include "app/native.h"
#include "settings/overlay_options.h"

namespace nubrel::app {

inline constexpr double kOverlayMinWidth = 40, kOverlayMaxWidth = 2000;
inline constexpr double kOverlayMinHeight = 24, kOverlayMaxHeight = 2000;
inline constexpr double kOverlayMinTextScale = 0.5, kOverlayMaxTextScale = 2.5;

// "HIDDEN" exactly hides the window; any other text shows it, placed and sized from the stored
// options, locked or not. Fails with "overlay_unavailable" after one line on standard error.
Status ensure_overlay_window(Native& native, const std::string& mode, bool locked);

// The command bodies.
Status overlay(Native& native, const std::string& mode, bool locked, const std::optional<settings::OverlayOptions>& options);
Status overlay_position(Native& native, const AppServices& services, std::int32_t x, std::int32_t y);
Status overlay_dimensions(Native& native, double width, double height);
Status overlay_content_height(Native& native, double height);
Json overlay_snapshot(Native& native);

Status register_overlay_commands(CommandRegistry& registry, std::shared_ptr<Native> native,
                                 std::shared_ptr<const AppServices> services);

}  // namespace nubrel::app
