// A preferences record as the one-line text its events and file carry, for comparing records.
#pragma once

#include <string>

#include "settings/preferences.h"

namespace nubrel::settings::testing {

inline std::string compact(const Preferences& preferences) {
  std::string text;
  preferences_to_json_text(preferences, Layout::compact, text);
  return text;
}

}  // namespace nubrel::settings::testing
