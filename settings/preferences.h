// Every setting the user can change, and its JSON form: compact text for the page, indented
// text for the file, a JSON value for the overlay snapshot and the legacy merge.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_record.h"
#include "base/uuid_codec.h"
#include "settings/audio_settings.h"
#include "settings/binding.h"
#include "settings/overlay_options.h"

namespace nubrel::settings {

inline constexpr std::uint32_t kPreferencesSchemaVersion = 1;

// Members in the order of every written text and of the array form. The initial values are
// those of `default_preferences`.
struct Preferences {
  bool share_diagnostics = false;
  bool setup_completed = false;
  std::uint32_t schema_version = kPreferencesSchemaVersion;
  std::string language = "en";
  std::optional<std::string> input;   // absent: the system's default device
  std::optional<std::string> output;  // absent: the system's default device
  PttMode mode = PttMode::hold;
  bool voice_activation = false;
  std::optional<std::string> open_nubrel_token;
  bool network_change_sound = false;
  std::vector<Binding> bindings;
  std::map<std::string, BusSettings> network_settings;  // by the network's binding key
  std::map<std::string, float> participant_volumes;     // by the participant's UUID text
  bool legacy_config_imported = true;
  bool voice_level_calibrated = true;
  float radio_broadcast_volume = 1.0f;
  std::optional<Uuid> active_network;
  std::optional<Uuid> organization;
  std::optional<Uuid> operation;
  bool high_contrast = false;
  bool reduced_motion = false;
  bool compact = false;
  std::string overlay = kOverlayHidden;
  OverlayOptions overlay_options;
  Dsp dsp;
  friend bool operator==(const Preferences&, const Preferences&) = default;
};

const JsonRecordTable<Preferences>& json_record_table(JsonTag<Preferences>);

Preferences default_preferences();
inline Preferences clone_preferences(const Preferences& preferences) { return preferences; }

Result<Preferences> preferences_from_json_value(const Json& value);
void preferences_to_json_text(const Preferences& preferences, Layout layout, std::string& out);
Json preferences_to_json_value(const Preferences& preferences);

// Stored bytes to a record, or nothing when they do not parse, do not read or carry another
// schema. A stored object without `setup_completed` counts as set up when it names an
// organisation or holds a binding. A number too large for its 32-bit float takes the member's
// default.
std::optional<Preferences> parse_preferences_text(std::string_view bytes);

// False when a float that a writer would turn into null (and its reader then refuse) is
// anywhere in the record.
bool has_only_finite_floats(const Preferences& preferences);

// Gives every float that is not finite its member's default (a participant volume: unity), so
// that the record's text always reads back.
void settle_non_finite_floats(Preferences& preferences);

}  // namespace nubrel::settings
