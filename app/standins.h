// What the core runs with until the subsystems that own these parts plug in their own. Each says
// which subsystem replaces it.
#pragma once

#include <memory>

#include "app/app_services.h"
#include "app/native.h"
#include "app/setup.h"
#include "settings/preference_services.h"

namespace nubrel::app {

// Replaced by the audio engine once it runs without a sound server: an engine without devices.
std::shared_ptr<AudioEnginePort> make_silent_engine();
// Replaced by the radio playback control: a radio that never plays.
std::shared_ptr<RadioRuntime> make_idle_radio(float broadcast_gain);

// Replaced by the radio runtime: a broadcast gain that goes nowhere.
class NoBroadcastGain final : public settings::RadioBroadcastGain {
 public:
  void set_broadcast_gain(float) override {}
};

// Replaced by the voice room session: no room is joined, and the reconcile goes on.
Status standin_connect_voice();

// Fills every operation a subsystem has not provided: the radio's state refresh, until the radio
// playback control provides it.
void fill_missing_services(AppServices& services);

}  // namespace nubrel::app
