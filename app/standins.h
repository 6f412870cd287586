// What the core runs with until the subsystems that own these parts plug in their own: an
// engine without devices and a radio that never plays.
#pragma once

#include <memory>

#include "app/app_services.h"
#include "app/native.h"
#include "app/setup.h"

namespace nubrel::app {

std::shared_ptr<AudioEnginePort> make_silent_engine();
std::shared_ptr<RadioRuntime> make_idle_radio(float broadcast_gain);

// Fills every operation a subsystem has not provided.
void fill_missing_services(AppServices& services);

}  // namespace nubrel::app
