// A save that ends as a test says without touching the disk: on success the edit reaches the
// record in memory and its listener, as the store's own save does; on failure nothing changes.
#pragma once

#include "settings/preferences_store.h"

namespace nubrel::settings::testing {

inline Status save_in_memory(Guarded<Preferences>& prefs, const PreferencesEdit& edit, const Status& outcome) {
  if (!outcome.ok()) return outcome;
  Preferences stored = prefs.with([&](Preferences& live) {
    if (edit.change) edit.change(live);
    return live;
  });
  if (edit.stored) edit.stored(stored);
  return {};
}

}  // namespace nubrel::settings::testing
