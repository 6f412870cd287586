#include "settings/preferences_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "platform/files/atomic_file.h"
#include "platform/files/testing/file_link.h"
#include "platform/files/testing/spoiled_file.h"
#include "settings/testing/app_folder_fixture.h"
#include "base/testing/environment.h"

namespace nubrel::settings {
namespace {

using PreferencesStore = nubrel::settings::testing::AppFolderTest;
using platform::files::FileStep;
using platform::files::inject_file_fault_for_testing;

constexpr std::string_view kUnreadable = "{\"language\": ";

std::string stored(std::string_view language, bool imported) {
  return std::string(R"({"language":")") + std::string(language) +
         R"(","legacy_config_imported":)" + (imported ? "true" : "false") +
         R"(,"voice_level_calibrated":true})";
}

TEST_F(PreferencesStore, LoadDecisionTable) {
  struct Case {
    std::string_view name;
    std::string main, backup, legacy_main, legacy_backup;
    std::string_view language;  // of the loaded record; "en" is the default record
    bool changed;
  };
  const Case cases[] = {
      {"nothing anywhere", "", "", "", "", "en", false},
      {"only legacy", "", "", stored("leg", false), "", "leg", true},
      {"legacy backup when its main is unreadable", "", "", std::string(kUnreadable),
       stored("legbak", true), "legbak", true},
      {"imported current, legacy discarded", stored("cur", true), "", stored("leg", false), "",
       "cur", false},
      {"imported backup", std::string(kUnreadable), stored("bak", true), stored("leg", false), "",
       "bak", true},
      {"not imported, no legacy", stored("cur", false), "", "", "", "cur", true},
      {"schema 2 falls back to the backup", R"({"schema_version":2})", stored("bak", true), "", "",
       "bak", true},
      {"schema 2 without backup", R"({"schema_version":2})", "", "", "", "en", false},
      {"not imported with legacy merges", stored("cur", false), "", stored("leg", false), "", "cur",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(app_folder());
    std::filesystem::remove_all(legacy_folder());
    std::filesystem::create_directories(app_folder());
    if (!c.main.empty()) write_app_file(kPreferencesFile, c.main);
    if (!c.backup.empty()) write_app_file(kPreferencesBackupFile, c.backup);
    if (!c.legacy_main.empty()) write_legacy_file(kPreferencesFile, c.legacy_main);
    if (!c.legacy_backup.empty()) write_legacy_file(kPreferencesBackupFile, c.legacy_backup);

    auto loaded = load_preferences(app_folder());
    EXPECT_EQ(loaded.preferences.language, c.language);
    EXPECT_EQ(loaded.changed, c.changed);
    EXPECT_TRUE(loaded.preferences.legacy_config_imported);
    if (c.language == "en") {
      EXPECT_EQ(loaded.preferences, default_preferences());
    }
  }
}

TEST_F(PreferencesStore, MergeKeepsWhatTheUserChangedAndFillsTheRestFromLegacy) {
  write_app_file(kPreferencesFile, R"({"language":"fr","voice_level_calibrated":true})");
  write_legacy_file(kPreferencesFile, R"({"language":"en","compact":true,"schema_version":1})");
  auto loaded = load_preferences(app_folder());
  EXPECT_EQ(loaded.preferences.language, "fr");
  EXPECT_TRUE(loaded.preferences.compact);
  EXPECT_TRUE(loaded.preferences.legacy_config_imported);
  EXPECT_TRUE(loaded.changed);
}

TEST_F(PreferencesStore, MergeKeepsTheLegacyOverlayScaleOfTheOverlayOptionsItTakes) {
  write_app_file(kPreferencesFile, R"({"language":"fr"})");
  write_legacy_file(
      kPreferencesFile,
      R"({"overlay_options":{"locked":false,"opacity":0.5,"x":1,"y":2,"scale":1.5}})");
  auto loaded = load_preferences(app_folder());
  EXPECT_EQ(loaded.preferences.overlay_options.scale, 1.5);
  normalize_loaded_preferences(loaded.preferences);
  EXPECT_EQ(loaded.preferences.overlay_options.width, 570.0);
  EXPECT_FALSE(loaded.preferences.overlay_options.locked);
}

TEST_F(PreferencesStore, MergedNetworkGainsAreRecalibratedOnlyWhenTheLegacyRecordWasNot) {
  struct Case {
    bool legacy_calibrated;
    float gain_after_start;
    bool recalibrated;
  };
  const Case cases[] = {{true, 3.0f, false}, {false, 0.5f, true}};
  for (const auto& c : cases) {
    write_app_file(kPreferencesFile, R"({"language":"fr"})");
    write_legacy_file(
        kPreferencesFile,
        std::string(R"({"voice_level_calibrated":)") + (c.legacy_calibrated ? "true" : "false") +
            R"(,"network_settings":{"a":{"gain":3,"pan":0,"muted":false,"priority":0,)"
            R"("policy":"MIX","duck_db":-12}}})");
    auto loaded = load_preferences(app_folder());
    EXPECT_EQ(normalize_loaded_preferences(loaded.preferences), c.recalibrated);
    EXPECT_EQ(loaded.preferences.network_settings.at("a").gain, c.gain_after_start);
  }
}

TEST_F(PreferencesStore, StartUpNormalisation) {
  write_app_file(kPreferencesFile, R"({
    "legacy_config_imported": true,
    "network_settings": {
      "a": {"gain": 3.0, "pan": 0.5, "muted": true, "priority": 2, "policy": "DUCK", "duck_db": -6},
      "b": {"gain": 0.3, "pan": 0, "muted": false, "priority": 0, "policy": "MIX", "duck_db": -12}},
    "dsp": {"automatic_gain": false, "gain": 2},
    "overlay": "hidden",
    "overlay_options": {"locked": true, "opacity": 1, "x": 0, "y": 0, "scale": 1.5},
    "bindings": [
      {"device": "raw:kbd", "code": 65, "action": "common", "modifiers": [17, 16], "modifier_names": ["x"]},
      {"device": "raw:kbd", "code": 66, "action": "next", "modifiers": [18], "shortcut": "Mine", "key_name": "Old"}]
  })");
  auto loaded = load_preferences(app_folder());
  EXPECT_FALSE(loaded.changed);
  auto& p = loaded.preferences;
  ASSERT_TRUE(normalize_loaded_preferences(p));
  EXPECT_EQ(p.network_settings.at("a"), (BusSettings{0.5f, 0.5f, true, 2, MixPolicy::duck, -6.0f}));
  EXPECT_EQ(p.network_settings.at("b").gain, 0.05f);
  EXPECT_TRUE(p.dsp.automatic_gain);
  EXPECT_EQ(p.dsp.gain, 2.0f);
  EXPECT_TRUE(p.voice_level_calibrated);
  EXPECT_EQ(p.overlay, "STANDARD");
  EXPECT_EQ(p.overlay_options.width, 570.0);
  EXPECT_EQ(p.overlay_options.height, 390.0);
  EXPECT_EQ(p.overlay_options.text_scale, 1.5);
  EXPECT_EQ(p.overlay_options.scale, std::nullopt);
  EXPECT_EQ(p.bindings[0].modifier_names, (std::vector<std::string>{"Ctrl", "Shift"}));
  EXPECT_EQ(p.bindings[0].shortcut, "Ctrl+Shift+KeyA");
  EXPECT_EQ(p.bindings[1].modifier_names, (std::vector<std::string>{"Alt"}));
  EXPECT_EQ(p.bindings[1].shortcut, "Mine");
  EXPECT_EQ(p.bindings[1].key_name, "Old");

  EXPECT_FALSE(normalize_loaded_preferences(p));
  auto fresh = default_preferences();
  EXPECT_FALSE(normalize_loaded_preferences(fresh));
  EXPECT_EQ(fresh, default_preferences());
}

TEST_F(PreferencesStore, ANumberBeyondTheFloatRangeTakesItsDefaultAndTheFileStillReadsAfterAStart) {
  // No `legacy_config_imported`: the start saves the record at once.
  write_app_file(kPreferencesFile, R"({
    "language": "fr",
    "voice_level_calibrated": true,
    "network_settings": {
      "a": {"gain": 0.5, "pan": 1e39, "muted": true, "priority": 2, "policy": "DUCK", "duck_db": -6},
      "b": {"gain": 0.3, "pan": -0.25, "muted": false, "priority": 0, "policy": "MIX", "duck_db": -3.4e39}},
    "participant_volumes": {"5f0c6a1e-2b7d-4c1a-9f3e-0a1b2c3d4e01": 1e300},
    "radio_broadcast_volume": -1e39
  })");
  auto start = [&] {
    auto loaded = load_preferences(app_folder());
    bool recalibrated = normalize_loaded_preferences(loaded.preferences);
    Guarded<Preferences> prefs(loaded.preferences);
    if (loaded.changed || recalibrated) {
      EXPECT_TRUE(write_preferences(prefs).ok());
    }
    return loaded;
  };
  auto first = start();
  EXPECT_TRUE(first.changed);
  auto read_back = parse_preferences_text(app_file_text(kPreferencesFile));
  ASSERT_TRUE(read_back.has_value()) << app_file_text(kPreferencesFile);
  EXPECT_EQ(read_back->network_settings.at("a"), (BusSettings{0.5f, 0.0f, true, 2, MixPolicy::duck, -6.0f}));
  EXPECT_EQ(read_back->network_settings.at("b"), (BusSettings{0.3f, -0.25f, false, 0, MixPolicy::mix, -12.0f}));
  EXPECT_EQ(read_back->participant_volumes.at("5f0c6a1e-2b7d-4c1a-9f3e-0a1b2c3d4e01"), 1.0f);
  EXPECT_EQ(read_back->radio_broadcast_volume, 1.0f);
  EXPECT_EQ(read_back->language, "fr");
  EXPECT_EQ(*read_back, first.preferences);

  auto second = start();
  EXPECT_FALSE(second.changed) << "the main file itself was read";
  EXPECT_EQ(second.preferences, first.preferences);
}

TEST_F(PreferencesStore, ASpoiledMainFileIsPassedOverForTheBackupWithoutBlocking) {
  write_app_file(kPreferencesBackupFile, stored("bak", true));
  namespace spoiling = platform::files::testing;
  for (const auto& spoiled : spoiling::spoiled_files()) {
    spoiling::spoil_file(app_file(kPreferencesFile), spoiled.spoil, kPreferencesFileLimit);
    auto loaded = load_preferences(app_folder());
    EXPECT_EQ(loaded.preferences.language, "bak") << spoiled.name;
    EXPECT_TRUE(loaded.changed) << spoiled.name;
  }
}

TEST_F(PreferencesStore, ASaveWritesThroughNoPlantedLink) {
  namespace links = platform::files::testing;
  if (!links::system_makes_file_links()) GTEST_SKIP() << links::kNoFileLinks;
  auto victim = app_folder().parent_path() / "victim";
  nubrel::testing::write_file(victim, "precious");
  const std::string pid = std::to_string(::getpid());
  const std::string planted[] = {kPreferencesFile, kPreferencesBackupFile, "preferences." + pid + ".0.tmp",
                                 "preferences.backup." + pid + ".0.tmp"};
  for (const auto& name : planted) ASSERT_TRUE(links::make_file_link(victim, app_file(name)));

  Guarded<Preferences> prefs(default_preferences());
  ASSERT_TRUE(write_preferences(prefs).ok());
  EXPECT_EQ(nubrel::testing::read_file(victim), "precious");
  for (const char* name : {kPreferencesFile, kPreferencesBackupFile}) {
    EXPECT_FALSE(links::is_file_link(app_file(name))) << name;
    EXPECT_EQ(app_file_text(name), indented_text(default_preferences())) << name;
  }
}

TEST_F(PreferencesStore, FirstSaveWritesBothFilesAndTheBackupThenLagsOneSave) {
  Guarded<Preferences> prefs(default_preferences());
  ASSERT_TRUE(write_preferences(prefs).ok());
  auto first = indented_text(default_preferences());
  EXPECT_EQ(app_file_text(kPreferencesFile), first);
  EXPECT_EQ(app_file_text(kPreferencesBackupFile), first);
#ifndef _WIN32  // Windows has no access bits: the folder's access list covers the file
  EXPECT_EQ(std::filesystem::status(app_file(kPreferencesFile)).permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif

  for (std::string language : {"fr", "de"}) {
    auto before = app_file_text(kPreferencesFile);
    prefs.with([&](Preferences& p) { p.language = language; });
    ASSERT_TRUE(write_preferences(prefs).ok());
    EXPECT_EQ(app_file_text(kPreferencesFile), indented_text(prefs.copy()));
    EXPECT_EQ(app_file_text(kPreferencesBackupFile), before);
  }
  EXPECT_EQ(app_file_names(), (std::vector<std::string>{kPreferencesBackupFile, kPreferencesFile}));
}

TEST_F(PreferencesStore, DamagedMainFileLeavesTheBackupAndIsKeptOnce) {
  auto backup = indented_text(default_preferences());
  write_app_file(kPreferencesFile, kUnreadable);
  write_app_file(kPreferencesBackupFile, backup);
  auto loaded = load_preferences(app_folder());
  EXPECT_TRUE(loaded.changed);

  Guarded<Preferences> prefs(loaded.preferences);
  prefs.with([](Preferences& p) { p.language = "fr"; });
  ASSERT_TRUE(write_preferences(prefs).ok());
  EXPECT_EQ(app_file_text(kPreferencesBackupFile), backup);
  EXPECT_EQ(app_file_text(kPreferencesFile), indented_text(prefs.copy()));
  EXPECT_EQ(app_file_text(kPreferencesUnreadableFile), kUnreadable);

  write_app_file(kPreferencesFile, "newer build");
  ASSERT_TRUE(write_preferences(prefs).ok());
  EXPECT_EQ(app_file_text(kPreferencesUnreadableFile), kUnreadable);
}

TEST_F(PreferencesStore, BackupTakesTheNewContentWhenNeitherFileIsValid) {
  write_app_file(kPreferencesFile, R"({"schema_version":2})");
  write_app_file(kPreferencesBackupFile, "garbage");
  Guarded<Preferences> prefs(default_preferences());
  ASSERT_TRUE(write_preferences(prefs).ok());
  EXPECT_EQ(app_file_text(kPreferencesBackupFile), indented_text(default_preferences()));
}

TEST_F(PreferencesStore, AFaultAtAnySaveStepKeepsBothFilesAndLeavesNoTemporaryFile) {
  Guarded<Preferences> prefs(default_preferences());
  ASSERT_TRUE(write_preferences(prefs).ok());
  prefs.with([](Preferences& p) { p.language = "fr"; });
  ASSERT_TRUE(write_preferences(prefs).ok());
  auto main_before = app_file_text(kPreferencesFile);
  auto backup_before = app_file_text(kPreferencesBackupFile);
  prefs.with([](Preferences& p) { p.language = "de"; });

  for (auto step : {FileStep::create, FileStep::write, FileStep::flush, FileStep::rename}) {
    inject_file_fault_for_testing(step);
    auto saved = write_preferences(prefs);
    inject_file_fault_for_testing(std::nullopt);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "config_unavailable");
    EXPECT_EQ(app_file_text(kPreferencesFile), main_before);
    EXPECT_EQ(app_file_text(kPreferencesBackupFile), backup_before);
    EXPECT_EQ(app_file_names(),
              (std::vector<std::string>{kPreferencesBackupFile, kPreferencesFile}));
  }
}

TEST_F(PreferencesStore, AnEditReachesTheMemoryOnlyOnceTheFileHoldsIt) {
  Guarded<Preferences> prefs(default_preferences());
  std::vector<std::string> heard;
  auto edit_to = [&](std::string language) {
    PreferencesEdit edit;
    edit.change = [language](Preferences& p) { p.language = language; };
    edit.stored = [&heard](const Preferences& p) { heard.push_back(p.language); };
    return edit;
  };
  std::vector<QueuedPreferencesSave> queued;
  for (const char* language : {"fr", "de", "it"}) queued.push_back(queue_preferences_save(prefs, edit_to(language)));
  inject_file_fault_for_testing(FileStep::rename);
  auto failed = queued[1].wait();
  inject_file_fault_for_testing(std::nullopt);
  for (const auto& save : queued) EXPECT_EQ(save.wait().error(), "config_unavailable");
  EXPECT_EQ(failed.error(), "config_unavailable");
  EXPECT_EQ(prefs.copy().language, "en");
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(std::filesystem::exists(app_file(kPreferencesFile)));

  ASSERT_TRUE(write_preferences(prefs, edit_to("es")).ok());
  EXPECT_EQ(heard, std::vector<std::string>{"es"});
  EXPECT_EQ(parse_preferences_text(app_file_text(kPreferencesFile))->language, "es");
}

TEST_F(PreferencesStore, AChangeMadeInMemoryWhileAFileIsWrittenIsKept) {
  Guarded<Preferences> prefs(default_preferences());
  bool written = false;
  PreferencesEdit edit;
  edit.change = [&](Preferences& p) {
    p.language = "fr";
    // The copy for the file is being made: the record in memory is still free to change.
    if (!std::exchange(written, true)) prefs.with([](Preferences& live) { live.compact = true; });
  };
  ASSERT_TRUE(write_preferences(prefs, edit).ok());
  EXPECT_EQ(prefs.copy().language, "fr");
  EXPECT_TRUE(prefs.copy().compact);
}

TEST_F(PreferencesStore, AnUnresolvableFolderFailsTheSave) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows always names its folder for local application data";
#endif
  nubrel::testing::unset_environment("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::string saved_home = home ? home : "";
  nubrel::testing::unset_environment("HOME");
  Guarded<Preferences> prefs(default_preferences());
  auto saved = write_preferences(prefs);
  if (!saved_home.empty()) nubrel::testing::set_environment("HOME", saved_home);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "config_unavailable");
}

TEST_F(PreferencesStore, ConcurrentSavesLeaveOneValidFileEqualToTheLastRecord) {
  Guarded<Preferences> prefs(default_preferences());
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&prefs, t] {
      for (int i = 0; i < 20; ++i) {
        prefs.with(
            [&](Preferences& p) { p.language = std::to_string(t) + "-" + std::to_string(i); });
        EXPECT_TRUE(write_preferences(prefs).ok());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  auto stored = parse_preferences_text(app_file_text(kPreferencesFile));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, prefs.copy());
  EXPECT_TRUE(parse_preferences_text(app_file_text(kPreferencesBackupFile)).has_value());
  EXPECT_EQ(app_file_names(), (std::vector<std::string>{kPreferencesBackupFile, kPreferencesFile}));
}

}  // namespace
}  // namespace nubrel::settings
