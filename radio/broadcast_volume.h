// The member's own broadcast volume, 0 to 2: stored in the preferences and heard by a running
// broadcast from its next frame.
#pragma once

#include "base/json.h"
#include "base/result.h"
#include "radio/radio_context.h"

namespace nubrel::radio {

// Main thread. Fails with errc::invalid_preferences for a volume that is not finite or outside 0..2
// (nothing changes), or with the save's code: the live value and the preferences in memory then
// hold the new volume, and no "preferences-updated" is emitted.
Result<Json> radio_broadcast_volume(RadioContext& context, float volume);

}  // namespace nubrel::radio
