#include "app/overlay.h"
#include "base/page_names.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <cstdio>

#include "ui/app_config.h"

namespace nubrel::app {

namespace {

Status overlay_failure(std::string_view message, const ErrorCode& shell_error) {
  std::fprintf(stderr, "%.*s%s\n", static_cast<int>(message.size()), message.data(), shell_error.text().c_str());
  std::fflush(stderr);
  return error(errc::overlay_unavailable);
}

double clamp_width(double width) { return std::clamp(width, kOverlayMinWidth, kOverlayMaxWidth); }
double clamp_height(double height) { return std::clamp(height, kOverlayMinHeight, kOverlayMaxHeight); }

std::string preferences_text(const settings::Preferences& prefs) {
  std::string text;
  preferences_to_json_text(prefs, Layout::compact, text);
  return text;
}

// Copies the record and announces it while `prefs` is held, so events leave in change order.
void announce_preferences(Native& native) {
  native.prefs.with([&](const settings::Preferences& prefs) { native.app->emit(page_event::preferences_updated, preferences_text(prefs)); });
}

// The values the window and the save also accept, so a later save of the whole record holds.
settings::OverlayOptions within_limits(settings::OverlayOptions options) {
  options.width = clamp_width(options.width);
  options.height = clamp_height(options.height);
  options.text_scale = std::clamp(options.text_scale, kOverlayMinTextScale, kOverlayMaxTextScale);
  return options;
}

}  // namespace

Status ensure_overlay_window(Native& native, const std::string& mode, bool locked) {
  AppHandle& app = *native.app;
  if (mode == settings::kOverlayHidden) {
    if (!app.has_window(kOverlayWindow)) return {};
    if (auto hidden = app.hide(kOverlayWindow); !hidden.ok()) {
      return overlay_failure("Unable to hide Windows overlay: ", hidden.error());
    }
    return {};
  }
  if (!app.has_window(kOverlayWindow)) {
    if (auto built = app.create_window(ui::overlay_window_options()); !built.ok()) {
      return overlay_failure("Unable to create Windows overlay: ", built.error());
    }
  }
  auto options = native.prefs.with([](const settings::Preferences& prefs) { return clone_overlay_options(prefs.overlay_options); });
  struct Step {
    std::string_view failure;
    std::function<Status()> request;
  };
  const Step steps[] = {
      {"Unable to position Windows overlay: ", [&] { return app.set_position(kOverlayWindow, options.x, options.y); }},
      {"Unable to resize Windows overlay: ",
       [&] { return app.set_logical_size(kOverlayWindow, clamp_width(options.width), clamp_height(options.height)); }},
      {"Unable to keep Windows overlay above other windows: ", [&] { return app.set_always_on_top(kOverlayWindow, true); }},
      {"Unable to configure Windows overlay resizing: ", [&] { return app.set_resizable(kOverlayWindow, !locked); }},
      {"Unable to show Windows overlay: ", [&] { return app.show(kOverlayWindow); }},
      {"", [&] { return app.unminimize(kOverlayWindow); }},
      {"Unable to configure Windows overlay mouse handling: ",
       [&] { return app.set_ignore_cursor_events(kOverlayWindow, locked); }},
  };
  for (const auto& step : steps) {
    auto status = step.request();
    // The unminimise request alone may fail without ending the sequence.
    if (!status.ok() && !step.failure.empty()) return overlay_failure(step.failure, status.error());
  }
  app.emit(page_event::overlay_mode, Json(mode).dump());
  return {};
}

Status overlay(Native& native, const std::string& mode, bool locked, const std::optional<settings::OverlayOptions>& options) {
  if (options) {
    native.prefs.with([&](settings::Preferences& prefs) { prefs.overlay_options = within_limits(*options); });
  }
  return ensure_overlay_window(native, mode, locked);
}

Status overlay_position(Native& native, const AppServices& services, std::int32_t x, std::int32_t y) {
  settings::PreferencesEdit edit;
  edit.change = [&](settings::Preferences& prefs) {
    prefs.overlay_options.x = x;
    prefs.overlay_options.y = y;
  };
  edit.stored = [&](const settings::Preferences& prefs) {
    native.app->emit(page_event::preferences_updated, preferences_text(prefs));
  };
  return services.write_preferences(native, edit);
}

Status overlay_dimensions(Native& native, double width, double height) {
  if (!std::isfinite(width) || !std::isfinite(height)) return error(errc::invalid_preferences);
  bool changed = native.prefs.with([&](settings::Preferences& prefs) {
    if (prefs.overlay_options.locked) return false;
    prefs.overlay_options.width = clamp_width(width);
    prefs.overlay_options.height = clamp_height(height);
    return true;
  });
  if (changed) announce_preferences(native);
  return {};
}

Status overlay_content_height(Native& native, double height) {
  if (!std::isfinite(height)) return error(errc::invalid_preferences);
  auto options = native.prefs.with([](const settings::Preferences& prefs) { return clone_overlay_options(prefs.overlay_options); });
  if (!options.locked || !native.app->has_window(kOverlayWindow)) return {};
  // The configured height is the smallest a locked overlay gets.
  auto fitted = native.app->set_logical_size(kOverlayWindow, clamp_width(options.width),
                                             clamp_height(std::max(height, options.height)));
  if (!fitted.ok()) return overlay_failure("Unable to fit Windows overlay content: ", fitted.error());
  return {};
}

Json overlay_snapshot(Native& native) {
  auto speakers = native.account.speakers.copy();
  Json snapshot = Json::object();
  snapshot["organization"] = native.account.organization_name.copy();
  snapshot["local_user"] = native.account.user_name.copy();
  snapshot["networks"] = native.account.networks.copy();
  snapshot["preferences"] = native.prefs.with([](const settings::Preferences& prefs) { return preferences_to_json_value(prefs); });
  Json speaking = Json::object();
  for (const auto& [network, names] : speakers) speaking[network] = names;
  snapshot["speakers"] = std::move(speaking);
  auto transmitting = native.audio_engine->current_transmit_state();
  snapshot["transmitting"] = transmitting ? Json(uuid_text(*transmitting)) : Json(nullptr);
  snapshot["quality"] = native.audio_engine->connection_quality_level();
  // Who is in each room, not who belongs to the network.
  Json members = Json::object();
  for (const auto& [network, count] : native.audio_engine->room_head_counts()) members[uuid_text(network)] = count;
  snapshot["members"] = std::move(members);
  return snapshot;
}

Status register_overlay_commands(CommandRegistry& registry, std::shared_ptr<Native> native,
                                 std::shared_ptr<const AppServices> services) {
  auto null_or = [](const Status& status) -> CommandResult {
    if (!status.ok()) return status.error();
    return Json();
  };
  NUBREL_TRY_STATUS(registry.add_sync("overlay", [native, null_or](const OverlayArgs& args) {
    return null_or(overlay(*native, args.mode, args.locked, args.options));
  }));
  NUBREL_TRY_STATUS(registry.add_sync("overlay_position", [native, services, null_or](const OverlayPositionArgs& args) {
    return null_or(overlay_position(*native, *services, args.x, args.y));
  }));
  NUBREL_TRY_STATUS(registry.add_sync("overlay_dimensions", [native, null_or](const OverlayDimensionsArgs& args) {
    return null_or(overlay_dimensions(*native, args.width, args.height));
  }));
  NUBREL_TRY_STATUS(registry.add_sync("overlay_content_height", [native, null_or](const OverlayHeightArgs& args) {
    return null_or(overlay_content_height(*native, args.height));
  }));
  return registry.add_sync("overlay_snapshot",
                           [native]() -> CommandResult { return overlay_snapshot(*native); });
}

}  // namespace nubrel::app
