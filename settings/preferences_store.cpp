#include "settings/preferences_store.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/app_folder.h"
#include "platform/files/atomic_file.h"
#include "platform/files/regular_file.h"

namespace nubrel::settings {

namespace {

using platform::files::legacy_app_data_dir;
using platform::files::remove_file_quietly;
using platform::files::replace_file_atomically;
using platform::files::resolve_app_data_dir;
using platform::files::temporary_path_for;
using platform::files::write_file_atomically;
using platform::files::write_flushed_file;

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  return platform::files::read_regular_file(path, kPreferencesFileLimit);
}

struct Candidate {
  Preferences preferences;
  bool from_backup = false;
};

std::optional<Candidate> first_valid_in(const std::filesystem::path& folder) {
  bool from_backup = false;
  for (const char* name : {kPreferencesFile, kPreferencesBackupFile}) {
    if (auto bytes = read_whole_file(folder / name)) {
      if (auto preferences = parse_preferences_text(*bytes))
        return Candidate{std::move(*preferences), from_backup};
    }
    from_backup = true;
  }
  return std::nullopt;
}

}  // namespace

// A queued save, kept by its waiter and by the queue until a write has taken it.
struct QueuedPreferencesSave::Pending {
  Guarded<Preferences>* prefs;
  PreferencesEdit edit;
  std::optional<Status> outcome;
};

namespace {

using Pending = QueuedPreferencesSave::Pending;

// Held for the whole of one write; the saves that queue meanwhile share the next one, so a burst
// of changes costs two writes and the last change is on disk.
std::mutex save_lock;
std::mutex queue_lock;
std::vector<std::shared_ptr<Pending>> waiting;

// Side copies (backup, unreadable keepsake) never fail a save; a failed one removes its
// temporary file.
void replace_quietly(const std::filesystem::path& target, std::string_view content) {
  static_cast<void>(write_file_atomically(target, content));
}

Status save_to_folder(const std::filesystem::path& folder, const Preferences& preferences) {
  std::error_code created;
  std::filesystem::create_directories(folder, created);
  if (created || !std::filesystem::is_directory(folder)) return error(errc::config_unavailable);

  auto main_path = folder / kPreferencesFile;
  auto backup_path = folder / kPreferencesBackupFile;
  auto main_temporary = temporary_path_for(main_path);

  std::string text;
  text.reserve(128);
  preferences_to_json_text(preferences, Layout::indented, text);
  if (text.size() > kPreferencesFileLimit) return error(errc::config_unavailable);

  Status saved = write_flushed_file(main_temporary, text);
  if (saved.ok()) {
    auto current = read_whole_file(main_path);
    std::optional<std::string> backup_content;
    if (current && parse_preferences_text(*current)) {
      backup_content = std::move(current);
    } else {
      if (current && !std::filesystem::exists(folder / kPreferencesUnreadableFile)) {
        replace_quietly(folder / kPreferencesUnreadableFile, *current);
      }
      auto backup = read_whole_file(backup_path);
      if (!backup || !parse_preferences_text(*backup)) backup_content = text;
    }
    if (backup_content) replace_quietly(backup_path, *backup_content);
    saved = replace_file_atomically(main_temporary, main_path);
  }
  if (!saved.ok()) {
    remove_file_quietly(main_temporary);
    return error(errc::config_unavailable);
  }
  return {};
}

void apply_edits(const std::vector<std::shared_ptr<Pending>>& batch, Preferences& record) {
  for (const auto& pending : batch) {
    if (pending->edit.change) pending->edit.change(record);
  }
}

// The memory takes the edits again rather than the written copy, so a change made in memory
// alone while the file was written is kept.
Status save_batch(Guarded<Preferences>& prefs, const std::vector<std::shared_ptr<Pending>>& batch) {
  Preferences record = prefs.copy();
  apply_edits(batch, record);
  settle_non_finite_floats(record);
  NUBREL_TRY(auto folder, resolve_app_data_dir());
  NUBREL_TRY_STATUS(save_to_folder(folder, record));
  Preferences stored = prefs.with([&](Preferences& live) {
    apply_edits(batch, live);
    return live;
  });
  for (const auto& pending : batch) {
    if (pending->edit.stored) pending->edit.stored(stored);
  }
  return {};
}

}  // namespace

LoadedPreferences load_preferences(const std::filesystem::path& app_folder) {
  auto current = first_valid_in(app_folder);
  std::optional<Candidate> legacy;
  auto legacy_folder = legacy_app_data_dir(app_folder);
  auto find_legacy = [&] {
    return legacy_folder.empty() ? std::nullopt : first_valid_in(legacy_folder);
  };

  if (!current) {
    legacy = find_legacy();
    if (!legacy) return {default_preferences(), false};
    legacy->preferences.legacy_config_imported = true;
    return {std::move(legacy->preferences), true};
  }
  if (current->preferences.legacy_config_imported)
    return {std::move(current->preferences), current->from_backup};
  legacy = find_legacy();
  if (!legacy) {
    current->preferences.legacy_config_imported = true;
    return {std::move(current->preferences), true};
  }
  return {merge_legacy_preferences(current->preferences, legacy->preferences), true};
}

Preferences merge_legacy_preferences(const Preferences& current, const Preferences& legacy) {
  Json defaults = preferences_to_json_value(default_preferences());
  Json merged = preferences_to_json_value(current);
  Json old = preferences_to_json_value(legacy);
  bool took_network_settings = false;
  bool took_overlay_options = false;
  for (const auto& [key, legacy_value] : old.items()) {
    if (key == "schema_version" || key == "legacy_config_imported") continue;
    bool take = merged.contains(key) ? defaults.contains(key) && defaults[key] == merged[key]
                                     : !defaults.contains(key);
    if (!take) continue;
    merged[key] = legacy_value;
    took_network_settings |= key == "network_settings";
    took_overlay_options |= key == "overlay_options";
  }
  // Gains taken from the legacy record are as calibrated as that record says; keeping the
  // current flag would divide already calibrated gains once more.
  if (took_network_settings) merged["voice_level_calibrated"] = old["voice_level_calibrated"];
  merged["legacy_config_imported"] = true;
  auto read = preferences_from_json_value(merged);
  if (read.ok()) {
    // The overlay's legacy scale is never written, so it does not travel through the values.
    read->overlay_options.scale =
        took_overlay_options ? legacy.overlay_options.scale : current.overlay_options.scale;
    return std::move(*read);
  }
  Preferences unmerged = current;
  unmerged.legacy_config_imported = true;
  return unmerged;
}

bool normalize_loaded_preferences(Preferences& preferences) {
  bool recalibrated = false;
  if (!preferences.voice_level_calibrated) {
    for (auto& [key, bus] : preferences.network_settings)
      bus.gain = std::clamp(bus.gain / 6.0f, 0.0f, 1.0f);
    preferences.dsp.automatic_gain = true;
    preferences.voice_level_calibrated = true;
    recalibrated = true;
  }
  migrate_overlay_scale(preferences.overlay_options);
  preferences.overlay = normalized_overlay_mode(preferences.overlay);
  for (auto& binding : preferences.bindings) refresh_binding_texts(binding);
  return recalibrated;
}

QueuedPreferencesSave queue_preferences_save(Guarded<Preferences>& prefs, PreferencesEdit edit) {
  QueuedPreferencesSave queued;
  queued.pending_ = std::make_shared<Pending>(Pending{&prefs, std::move(edit), std::nullopt});
  std::lock_guard queue(queue_lock);
  waiting.push_back(queued.pending_);
  return queued;
}

Status QueuedPreferencesSave::wait() const {
  std::lock_guard saving(save_lock);
  std::vector<std::shared_ptr<Pending>> batch;
  {
    std::lock_guard queue(queue_lock);
    if (pending_->outcome) return *pending_->outcome;
    auto prefs = pending_->prefs;
    auto others = std::stable_partition(waiting.begin(), waiting.end(),
                                        [prefs](const auto& pending) { return pending->prefs != prefs; });
    batch.assign(others, waiting.end());
    waiting.erase(others, waiting.end());
  }
  Status outcome = save_batch(*pending_->prefs, batch);
  std::lock_guard queue(queue_lock);
  for (const auto& pending : batch) pending->outcome = outcome;
  return outcome;
}

Status write_preferences(Guarded<Preferences>& prefs, PreferencesEdit edit) {
  return queue_preferences_save(prefs, std::move(edit)).wait();
}

}  // namespace nubrel::settings
