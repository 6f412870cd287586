#include "radio/broadcast_volume.h"

#include <cmath>

#include "base/error_codes.h"
#include "base/page_names.h"

namespace nubrel::radio {

Result<Json> radio_broadcast_volume(RadioContext& context, float volume) {
  if (!std::isfinite(volume) || volume < 0.0f || volume > kMaxBroadcastVolume) return error(errc::invalid_preferences);
  context.runtime->broadcast_volume = volume;
  context.prefs->with([volume](settings::Preferences& prefs) { prefs.radio_broadcast_volume = volume; });
  NUBREL_TRY_STATUS(context.write_preferences());
  context.prefs->with([&](const settings::Preferences& prefs) {
    std::string payload;
    settings::preferences_to_json_text(settings::clone_preferences(prefs), Layout::compact, payload);
    context.events->emit(page_event::preferences_updated, payload);
  });
  return Json(nullptr);
}

}  // namespace nubrel::radio
