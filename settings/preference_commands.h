// The commands that read and change the preferences. Results are compact JSON texts.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "settings/preference_services.h"
#include "settings/preferences_store.h"

namespace nubrel::settings {

// The stored record with the binding texts filled in; the stored record is not changed.
std::string preferences_command(PreferenceServices& services);

// The part of "save_preferences" that runs as the call arrives: validates a whole record and
// queues its save in the order of the calls; once written it is stored, announced and applied.
// Fails with "invalid_preferences", and then nothing has changed.
Result<QueuedPreferencesSave> queue_saved_preferences(PreferenceServices& services, Preferences value);

// Queues and waits: blocking file work. Fails with "invalid_preferences" or
// "config_unavailable", and then nothing has changed.
Status save_preferences_command(PreferenceServices& services, Preferences value);

// The part of "set_participant_volume" that runs as the call arrives: checks it, gives the mixer
// the gain at once, so the sound follows the slider, and queues the save in the order of the
// calls. Fails with "invalid_preferences", and then nothing has changed.
Result<QueuedPreferencesSave> queue_participant_volume(PreferenceServices& services, std::string_view participant_id,
                                                       float gain);

// Queues and waits: blocking file work. Steps of a drag that arrive during a write share the
// next one. Fails with "invalid_preferences" or "config_unavailable"; after a failed save the
// stored record is as it was.
Result<std::string> set_participant_volume_command(PreferenceServices& services,
                                                   std::string_view participant_id, float gain);

// Fails with "invalid_user_name".
Result<std::string> set_user_name_command(PreferenceServices& services, std::string_view name);

// Whether a record may be saved: the ranges of the page's controls, UUID keys of the
// participant volumes, and no float that its file could not hold.
bool preferences_within_limits(const Preferences& value);

}  // namespace nubrel::settings
