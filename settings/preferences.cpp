#include "settings/preferences.h"

#include <cmath>


namespace nubrel::settings {

namespace {

// What an object without a key reads as: the defaults, except that a stored object without
// these two flags has not been through the import and the recalibration yet.
Preferences missing_preferences() {
  Preferences preferences;
  preferences.legacy_config_imported = false;
  preferences.voice_level_calibrated = false;
  return preferences;
}

// Calls `visit(member, its default)` for every float of the record.
template <class Record, class Visit>
void visit_floats(Record& preferences, Visit&& visit) {
  const Preferences defaults = default_preferences();
  const BusSettings bus_default;
  for (auto& [key, volume] : preferences.participant_volumes) visit(volume, 1.0f);
  for (auto& [key, bus] : preferences.network_settings) {
    visit(bus.gain, bus_default.gain);
    visit(bus.pan, bus_default.pan);
    visit(bus.duck_db, bus_default.duck_db);
  }
  visit(preferences.radio_broadcast_volume, defaults.radio_broadcast_volume);
  auto& overlay = preferences.overlay_options;
  const auto& overlay_default = defaults.overlay_options;
  visit(overlay.width, overlay_default.width);
  visit(overlay.height, overlay_default.height);
  visit(overlay.text_scale, overlay_default.text_scale);
  visit(overlay.opacity, overlay_default.opacity);
  if (overlay.scale) visit(*overlay.scale, 1.0);
  auto& dsp = preferences.dsp;
  visit(dsp.gain, defaults.dsp.gain);
  visit(dsp.voice_activation_threshold_db, defaults.dsp.voice_activation_threshold_db);
  visit(dsp.tx_attenuation_db, defaults.dsp.tx_attenuation_db);
}

bool infer_setup_completed(const Json& value) {
  if (!value.is_object() || value.contains("setup_completed")) return false;
  if (auto organization = value.find("organization");
      organization != value.end() && !organization->is_null()) {
    return true;
  }
  auto bindings = value.find("bindings");
  return bindings != value.end() && bindings->is_array() && !bindings->empty();
}

}  // namespace

const JsonRecordTable<Preferences>& json_record_table(JsonTag<Preferences>) {
  static const JsonRecordTable<Preferences> table(
      "Preferences", missing_preferences(),
      {
          json_field("share_diagnostics", &Preferences::share_diagnostics),
          json_field("setup_completed", &Preferences::setup_completed),
          json_field("schema_version", &Preferences::schema_version),
          json_field("language", &Preferences::language),
          json_field("input", &Preferences::input),
          json_field("output", &Preferences::output),
          json_field("mode", &Preferences::mode),
          json_field("voice_activation", &Preferences::voice_activation),
          json_field("open_nubrel_token", &Preferences::open_nubrel_token),
          json_field("network_change_sound", &Preferences::network_change_sound),
          json_field("bindings", &Preferences::bindings),
          json_field("network_settings", &Preferences::network_settings),
          json_field("participant_volumes", &Preferences::participant_volumes),
          json_field("legacy_config_imported", &Preferences::legacy_config_imported),
          json_field("voice_level_calibrated", &Preferences::voice_level_calibrated),
          json_field("radio_broadcast_volume", &Preferences::radio_broadcast_volume),
          json_field("active_network", &Preferences::active_network),
          json_field("organization", &Preferences::organization),
          json_field("operation", &Preferences::operation),
          json_field("high_contrast", &Preferences::high_contrast),
          json_field("reduced_motion", &Preferences::reduced_motion),
          json_field("compact", &Preferences::compact),
          json_field("overlay", &Preferences::overlay),
          json_field("overlay_options", &Preferences::overlay_options),
          json_field("dsp", &Preferences::dsp),
      });
  return table;
}

Preferences default_preferences() { return Preferences{}; }

Result<Preferences> preferences_from_json_value(const Json& value) {
  return from_json_value<Preferences>(value);
}

void preferences_to_json_text(const Preferences& preferences, Layout layout, std::string& out) {
  append_json_text(out, preferences, layout);
}

Json preferences_to_json_value(const Preferences& preferences) {
  return to_json_value(preferences);
}

std::optional<Preferences> parse_preferences_text(std::string_view bytes) {
  auto value = parse_json_text(bytes);
  if (!value.ok()) return std::nullopt;
  bool setup_inferred = infer_setup_completed(*value);
  auto preferences = preferences_from_json_value(*value);
  if (!preferences.ok() || preferences->schema_version != kPreferencesSchemaVersion)
    return std::nullopt;
  if (setup_inferred) preferences->setup_completed = true;
  settle_non_finite_floats(*preferences);
  return std::move(*preferences);
}

bool has_only_finite_floats(const Preferences& preferences) {
  bool finite = true;
  visit_floats(preferences, [&](auto value, auto) { finite = finite && std::isfinite(value); });
  return finite;
}

void settle_non_finite_floats(Preferences& preferences) {
  visit_floats(preferences, [](auto& value, auto fallback) {
    if (!std::isfinite(value)) value = fallback;
  });
}

}  // namespace nubrel::settings
