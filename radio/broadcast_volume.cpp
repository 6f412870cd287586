#include "radio/broadcast_volume.h"

#include <cmath>

#include "radio/radio_errors.h"

namespace nubrel::radio {

Result<Json> radio_broadcast_volume(RadioContext& context, float volume) {
  if (!std::isfinite(volume) || volume < 0.0f || volume > kMaxBroadcastVolume) return error(kInvalidPreferences);
  context.runtime->broadcast_volume = volume;
  context.prefs->with([volume](Preferences& prefs) { prefs.radio_broadcast_volume = volume; });
  NUBREL_TRY_STATUS(context.write_preferences());
  context.prefs->with([&](const Preferences& prefs) {
    std::string payload;
    preferences_to_json_text(clone_preferences(prefs), Layout::compact, payload);
    context.events->emit("preferences-updated", payload);
  });
  return Json(nullptr);
}

}  // namespace nubrel::radio
