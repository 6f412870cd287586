#include "settings/preference_commands.h"
#include "base/page_names.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "input-engine/key_names.h"
#include "settings/preferences_store.h"

namespace nubrel::settings {

namespace {

constexpr std::size_t kMaxBindings = 100;
constexpr std::size_t kMaxUserNameLength = 100;

bool within(double value, double low, double high) { return value >= low && value <= high; }

std::string compact_text(const Preferences& preferences) {
  std::string text;
  preferences_to_json_text(preferences, Layout::compact, text);
  return text;
}

bool active_network_changed(const Preferences& old_value, const Preferences& new_value) {
  return old_value.active_network != new_value.active_network;
}

// One Unicode scalar value from valid UTF-8 (the JSON reader only lets valid UTF-8 through).
std::uint32_t decode_at(std::string_view text, std::size_t& pos) {
  auto byte = static_cast<unsigned char>(text[pos++]);
  int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
  std::uint32_t scalar = extra == 0 ? byte : byte & (0x3F >> extra);
  for (int i = 0; i < extra && pos < text.size(); ++i) {
    scalar = (scalar << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
  }
  return scalar;
}

bool is_white_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

struct TrimmedName {
  std::string text;
  std::size_t length = 0;  // in Unicode scalar values
};

TrimmedName trim_white_space(std::string_view text) {
  std::size_t begin = text.size(), end = 0, length = 0, scalars_before_end = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t start = pos;
    std::uint32_t scalar = decode_at(text, pos);
    if (!is_white_space(scalar)) {
      if (begin == text.size()) begin = start;
      end = pos;
      scalars_before_end = length + 1;
    }
    if (begin != text.size()) ++length;
  }
  if (begin == text.size()) return {};
  return {std::string(text.substr(begin, end - begin)), scalars_before_end};
}

}  // namespace

bool preferences_within_limits(const Preferences& value) {
  if (value.schema_version != kPreferencesSchemaVersion) return false;
  if (value.bindings.size() > kMaxBindings) return false;
  if (!dsp_within_limits(value.dsp)) return false;
  const auto& overlay = value.overlay_options;
  if (!within(overlay.width, 40, 2000) || !within(overlay.height, 24, 2000) ||
      !within(overlay.text_scale, 0.5, 2.5)) {
    return false;
  }
  for (const auto& [key, bus] : value.network_settings) {
    if (!within(bus.gain, 0, 6)) return false;
  }
  for (const auto& [key, volume] : value.participant_volumes) {
    if (!is_uuid_text(key) || !within(volume, 0, 2)) return false;
  }
  if (!within(value.radio_broadcast_volume, 0, 2)) return false;
  return has_only_finite_floats(value);
}

std::string preferences_command(PreferenceServices& services) {
  Preferences preferences = services.prefs.copy();
  auto devices = services.input_devices.list_input_devices();
  for (auto& binding : preferences.bindings) {
    for (const auto& device : devices) {
      if (device.id == binding.device) {
        binding.device_name = device.name;
        break;
      }
    }
    binding.key_name = input_engine::key_name(binding.code);
    refresh_binding_texts(binding);
  }
  return compact_text(preferences);
}

Result<std::string> save_preferences_command(PreferenceServices& services, Preferences value) {
  if (!preferences_within_limits(value)) return error(errc::invalid_preferences);
  value.overlay = normalized_overlay_mode(value.overlay);

  Preferences old_value = services.prefs.copy();
  bool network_changed = active_network_changed(old_value, value);
  if (network_changed || old_value.voice_activation != value.voice_activation) {
    services.audio_engine.set_voice_activation_network(std::nullopt);
  }
  bool play_cue = false;
  if (network_changed) {
    play_cue = value.active_network.has_value() && value.network_change_sound;
    services.ptt_latch.clear_ptt_latch();
    services.audio_engine.set_ptt_target(std::nullopt);
    services.events.emit(page_event::ptt_state, "null");
  }

  services.prefs.replace(value);
  services.events.emit(page_event::preferences_updated, compact_text(value));

  services.radio.set_broadcast_gain(std::clamp(value.radio_broadcast_volume, 0.0f, 2.0f));
  services.audio_engine.set_tx_attenuation(value.dsp.tx_attenuation, value.dsp.tx_attenuation_db);
  services.audio_engine.apply_participant_volumes(value.participant_volumes);
  services.audio_engine.set_capture_settings(value.dsp);

  NUBREL_TRY_STATUS(write_preferences(services.prefs));
  if (play_cue) services.audio_engine.play_network_change_cue();
  NUBREL_TRY_STATUS(services.organizations.refresh_organizations());
  return std::string("null");
}

Result<std::string> set_participant_volume_command(PreferenceServices& services,
                                                   std::string_view participant_id, float gain) {
  if (!parse_uuid(participant_id).ok() || !std::isfinite(gain) || !within(gain, 0, 2))
    return error(errc::invalid_preferences);
  // Kept as received: the mixer matches the participant's identity text byte for byte.
  std::string key(participant_id);

  constexpr float kUnityTolerance = 1.1920929e-7f;
  Preferences changed = services.prefs.with([&](Preferences& preferences) {
    if (std::fabs(gain - 1.0f) < kUnityTolerance) {
      preferences.participant_volumes.erase(key);
    } else {
      preferences.participant_volumes[key] = gain;
    }
    return preferences;
  });
  services.audio_engine.apply_participant_volume(key, gain);
  NUBREL_TRY_STATUS(write_preferences(services.prefs));
  services.events.emit(page_event::preferences_updated, compact_text(changed));
  return std::string("null");
}

Result<std::string> set_user_name_command(PreferenceServices& services, std::string_view name) {
  auto trimmed = trim_white_space(name);
  if (trimmed.length == 0 || trimmed.length > kMaxUserNameLength) return error(errc::invalid_user_name);
  services.user_name.replace(std::move(trimmed.text));
  return std::string("null");
}

}  // namespace nubrel::settings
