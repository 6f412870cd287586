// Recording fakes of what the preference commands call, writing into one log so tests can
// check the order of calls and events.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "settings/preference_services.h"

namespace nubrel::settings::testing {

class CallLog {
 public:
  void add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  std::vector<std::string> entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

class RecordingAudioEngine final : public TransmitTargets, public EngineSettings {
 public:
  explicit RecordingAudioEngine(CallLog& log) : log_(log) {}
  void set_voice_activation_network(std::optional<Uuid> network) override {
    log_.add("set_voice_activation_network " +
             (network ? uuid_text(*network) : std::string("none")));
  }
  void set_ptt_target(std::optional<Uuid> network) override {
    log_.add("set_ptt_target " + (network ? uuid_text(*network) : std::string("none")));
  }
  void set_tx_attenuation(bool enabled, float level_db) override {
    log_.add("set_tx_attenuation " + std::string(enabled ? "on " : "off ") + format_f32(level_db));
  }
  void apply_participant_volumes(std::map<std::string, float> volumes) override {
    log_.add("apply_participant_volumes " + std::to_string(volumes.size()));
  }
  void apply_participant_volume(const std::string& participant, float gain) override {
    log_.add("apply_participant_volume " + participant + " " + format_f32(gain));
  }
  void set_capture_settings(const Dsp& dsp) override {
    log_.add("set_capture_settings " + format_f32(dsp.gain));
  }
  void play_network_change_cue() override { log_.add("play_network_change_cue"); }

 private:
  CallLog& log_;
};

class RecordingServices final : public PttLatchReset,
                                public RadioBroadcastGain,
                                public InputDeviceList,
                                public EventSink {
 public:
  explicit RecordingServices(CallLog& log) : log_(log) {}
  void clear_ptt_latch() override { log_.add("clear_ptt_latch"); }
  void set_broadcast_gain(float gain) override {
    log_.add("set_broadcast_gain " + format_f32(gain));
  }
  std::vector<input_engine::InputDevice> list_input_devices() override { return devices; }
  void emit(std::string_view name, std::string_view payload_json) override {
    log_.add("event " + std::string(name));
    RecordingEventSink::Event event{std::string(name), std::string(payload_json)};
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  std::vector<RecordingEventSink::Event> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

  std::vector<input_engine::InputDevice> devices;

 private:
  CallLog& log_;
  mutable std::mutex mutex_;
  std::vector<RecordingEventSink::Event> events_;
};

// The state and fakes behind one PreferenceServices.
struct RecordingWorld {
  CallLog log;
  Guarded<Preferences> prefs{default_preferences()};
  Guarded<std::string> user_name;
  RecordingAudioEngine engine{log};
  RecordingServices services{log};
  PreferenceServices context{prefs, user_name, services, engine, engine, services, services, services};
};

}  // namespace nubrel::settings::testing
