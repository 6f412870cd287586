// "preferences.json" and its backup in the application folder: the load with the backup
// fallback and the one-time legacy import, the start-up normalisation, and the crash-safe save.
#pragma once

#include <filesystem>

#include "base/guarded.h"
#include "base/result.h"
#include "settings/preferences.h"

namespace nubrel::settings {

inline constexpr char kPreferencesFile[] = "preferences.json";
inline constexpr char kPreferencesBackupFile[] = "preferences.backup.json";
// A present but unreadable "preferences.json" (say, from a newer build) is kept here once
// before a save replaces it.
inline constexpr char kPreferencesUnreadableFile[] = "preferences.unreadable.json";
// Both when read and when written: a larger file is no record of ours.
inline constexpr std::size_t kPreferencesFileLimit = 8'388'608;

struct LoadedPreferences {
  Preferences preferences;
  bool changed = false;  // the caller saves the record
};

// Never fails: with nothing readable, the default record and `changed` false.
LoadedPreferences load_preferences(const std::filesystem::path& app_folder);

// Fills every member the user left at its default in `current` from `legacy`.
Preferences merge_legacy_preferences(const Preferences& current, const Preferences& legacy);

// Level recalibration, legacy overlay scale, overlay mode and binding texts. Returns whether the
// recalibration ran, which is the only step that makes the set-up save.
bool normalize_loaded_preferences(Preferences& preferences);

// Saves the record held in `prefs` to the application folder. Fails with "config_unavailable".
// Whole saves are serialised process-wide; `prefs` is locked only to copy it.
Status write_preferences(const Guarded<Preferences>& prefs);

}  // namespace nubrel::settings
