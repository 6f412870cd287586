#include "settings/preference_commands.h"
#include "base/page_names.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "base/unicode_text.h"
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

Result<QueuedPreferencesSave> queue_saved_preferences(PreferenceServices& services, Preferences value) {
  if (!preferences_within_limits(value)) return error(errc::invalid_preferences);
  value.overlay = normalized_overlay_mode(value.overlay);

  // Whichever waiter writes the batch runs the edit, so what it keeps is shared with it.
  auto replaced = std::make_shared<Preferences>();
  PreferencesEdit edit;
  edit.change = [replaced, value](Preferences& stored) {
    *replaced = stored;
    stored = value;
  };
  // Nothing reaches the running parts before the record is on disk: a save that fails changes
  // nothing at all.
  edit.stored = [&services, replaced, value](const Preferences& stored) {
    const Preferences& old_value = *replaced;
    bool network_changed = active_network_changed(old_value, value);
    if (network_changed || old_value.voice_activation != value.voice_activation) {
      services.transmit.set_voice_activation_network(std::nullopt);
    }
    if (network_changed) {
      services.ptt_latch.clear_ptt_latch();
      services.transmit.set_ptt_target(std::nullopt);
      services.events.emit(page_event::ptt_state, "null");
    }
    services.events.emit(page_event::preferences_updated, compact_text(stored));
    services.radio.set_broadcast_gain(std::clamp(stored.radio_broadcast_volume, 0.0f, 2.0f));
    services.audio_engine.set_tx_attenuation(stored.dsp.tx_attenuation, stored.dsp.tx_attenuation_db);
    services.audio_engine.apply_participant_volumes(stored.participant_volumes);
    services.audio_engine.set_capture_settings(stored.dsp);
    if (network_changed && value.active_network.has_value() && value.network_change_sound) {
      services.audio_engine.play_network_change_cue();
    }
  };
  return queue_preferences_save(services.prefs, std::move(edit));
}

Status save_preferences_command(PreferenceServices& services, Preferences value) {
  NUBREL_TRY(auto queued, queue_saved_preferences(services, std::move(value)));
  return queued.wait();
}

Result<QueuedPreferencesSave> queue_participant_volume(PreferenceServices& services, std::string_view participant_id,
                                                       float gain) {
  if (!parse_uuid(participant_id).ok() || !std::isfinite(gain) || !within(gain, 0, 2))
    return error(errc::invalid_preferences);
  // Kept as received: the mixer matches the participant's identity text byte for byte.
  std::string key(participant_id);
  services.audio_engine.apply_participant_volume(key, gain);

  constexpr float kUnityTolerance = 1.1920929e-7f;
  PreferencesEdit edit;
  edit.change = [key, gain](Preferences& stored) {
    if (std::fabs(gain - 1.0f) < kUnityTolerance) {
      stored.participant_volumes.erase(key);
    } else {
      stored.participant_volumes[key] = gain;
    }
  };
  edit.stored = [&services](const Preferences& stored) {
    services.events.emit(page_event::preferences_updated, compact_text(stored));
  };
  return queue_preferences_save(services.prefs, std::move(edit));
}

Result<std::string> set_participant_volume_command(PreferenceServices& services,
                                                   std::string_view participant_id, float gain) {
  NUBREL_TRY(auto queued, queue_participant_volume(services, participant_id, gain));
  NUBREL_TRY_STATUS(queued.wait());
  return std::string("null");
}

Result<std::string> set_user_name_command(PreferenceServices& services, std::string_view name) {
  // Command arguments come from JSON text, so they are always valid UTF-8.
  auto scalars = decode_utf8(name).value_or(std::u32string());
  auto trimmed = trim_unicode_white_space(scalars);
  if (trimmed.empty() || trimmed.size() > kMaxUserNameLength) return error(errc::invalid_user_name);
  services.user_name.replace(encode_utf8(trimmed));
  return std::string("null");
}

}  // namespace nubrel::settings
