// What the core runs with until the subsystems that own these parts plug in their own. Each says
// which subsystem replaces it.
#pragma once

#include <memory>

#include "app/app_services.h"
#include "app/native.h"
#include "app/setup.h"
#include "settings/preference_services.h"

namespace nubrel::app {

// Replaced by the voice room session: no room is joined, and the reconcile goes on.
Status standin_connect_voice();


}  // namespace nubrel::app
