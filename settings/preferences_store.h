// "preferences.json" and its backup in the application folder: the load with the backup
// fallback and the one-time legacy import, the start-up normalisation, and the crash-safe save.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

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

// What a save changes in the record, and who hears of the result.
struct PreferencesEdit {
  // Applied to a copy that is written, then, once the file holds it, to the record in memory; so
  // it runs twice and only sets members.
  std::function<void(Preferences&)> change;
  // The record in memory once the edit is in it, in the order of the saves: the place to
  // announce it or hand it on.
  std::function<void(const Preferences&)> stored;
};

// A save queued in its caller's order and not yet known to be on disk.
class QueuedPreferencesSave {
 public:
  struct Pending;

  // Writes the record held in `prefs` with this edit and every other one queued by then applied,
  // or finds that another waiter did; then the edits reach the record in memory. Blocking file
  // work. Fails with "config_unavailable", and then `prefs` is as it was.
  Status wait() const;

 private:
  friend QueuedPreferencesSave queue_preferences_save(Guarded<Preferences>& prefs, PreferencesEdit edit);
  std::shared_ptr<Pending> pending_;
};

// Queues `edit` at once, so that saves keep their callers' order whichever waits first; the
// saves that queue while a write is under way share the next one. Another waiter may run the
// edit, so what it refers to must outlive the save. `prefs` is locked only to
// copy the record and to apply the edits.
QueuedPreferencesSave queue_preferences_save(Guarded<Preferences>& prefs, PreferencesEdit edit);

// Queues and waits: the save of the record held in `prefs`, with `edit`, to the application
// folder. Fails with "config_unavailable", leaving `prefs` as it was.
Status write_preferences(Guarded<Preferences>& prefs, PreferencesEdit edit = {});

}  // namespace nubrel::settings
