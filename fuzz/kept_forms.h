// A record as the client keeps it: the overlay's legacy scale is read, turned into sizes and never
// written, so the written forms hold the record after that turn.
#pragma once

#include "settings/overlay_options.h"
#include "settings/preferences.h"

namespace nubrel::fuzz {

inline settings::OverlayOptions as_kept(settings::OverlayOptions options) {
  migrate_overlay_scale(options);
  return options;
}

inline settings::Preferences as_kept(settings::Preferences preferences) {
  migrate_overlay_scale(preferences.overlay_options);
  return preferences;
}

}  // namespace nubrel::fuzz
