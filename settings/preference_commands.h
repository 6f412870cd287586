// The commands that read and change the preferences. Results are compact JSON texts.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "settings/preference_services.h"

namespace nubrel::settings {

// The stored record with the binding texts filled in; the stored record is not changed.
std::string preferences_command(PreferenceServices& services);

// Validates, stores, announces, applies and saves a whole record: the blocking part of
// "save_preferences", whose task then waits for the organisation refresh. Fails with
// "invalid_preferences" (nothing changed) or "config_unavailable" (the change stays).
Status save_preferences_command(PreferenceServices& services, Preferences value);

// Fails with "invalid_preferences" or "config_unavailable".
Result<std::string> set_participant_volume_command(PreferenceServices& services,
                                                   std::string_view participant_id, float gain);

// Fails with "invalid_user_name".
Result<std::string> set_user_name_command(PreferenceServices& services, std::string_view name);

// Whether a record may be saved: the ranges of the page's controls, UUID keys of the
// participant volumes, and no float that its file could not hold.
bool preferences_within_limits(const Preferences& value);

}  // namespace nubrel::settings
