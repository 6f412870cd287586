#include "radio/broadcast_volume.h"

#include <cmath>

#include "base/error_codes.h"
#include "base/page_names.h"

namespace nubrel::radio {

Result<Json> radio_broadcast_volume(RadioContext& context, float volume) {
  if (!std::isfinite(volume) || volume < 0.0f || volume > kMaxBroadcastVolume) return error(errc::invalid_preferences);
  settings::PreferencesEdit edit;
  edit.change = [volume](settings::Preferences& prefs) { prefs.radio_broadcast_volume = volume; };
  edit.stored = [&](const settings::Preferences& prefs) {
    context.runtime->broadcast_volume = volume;
    std::string payload;
    settings::preferences_to_json_text(prefs, Layout::compact, payload);
    context.events->emit(page_event::preferences_updated, payload);
  };
  NUBREL_TRY_STATUS(context.write_preferences(edit));
  return Json(nullptr);
}

}  // namespace nubrel::radio
