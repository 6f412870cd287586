// What the preference commands reach of the shared state and of the subsystems around them.
// The set-up builds the real ones; tests use recording fakes.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/event_sink.h"
#include "base/guarded.h"
#include "base/result.h"
#include "base/uuid.h"
#include "settings/audio_settings.h"
#include "settings/diagnostics_records.h"
#include "settings/engine_targets.h"
#include "settings/preferences.h"

namespace nubrel::settings {

class PttLatchReset {
 public:
  virtual ~PttLatchReset() = default;
  // Takes the latch's own lock.
  virtual void clear_ptt_latch() = 0;
};

class RadioBroadcastGain {
 public:
  virtual ~RadioBroadcastGain() = default;
  virtual void set_broadcast_gain(float gain) = 0;
};

class InputDeviceList {
 public:
  virtual ~InputDeviceList() = default;
  virtual std::vector<input_engine::InputDevice> list_input_devices() = 0;
};

// The members of the shared state the commands use, each behind its own lock.
struct PreferenceServices {
  Guarded<Preferences>& prefs;
  Guarded<std::string>& user_name;
  PttLatchReset& ptt_latch;
  TransmitTargets& transmit;
  EngineSettings& audio_engine;
  RadioBroadcastGain& radio;
  InputDeviceList& input_devices;
  EventSink& events;
};

}  // namespace nubrel::settings
