#include "settings/preference_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/files/atomic_file.h"
#include "settings/preferences_store.h"
#include "settings/testing/app_folder_fixture.h"
#include "settings/testing/preferences_text.h"
#include "settings/testing/recording_services.h"

namespace nubrel::settings {
namespace {

using testing::compact;
using PreferenceCommands = nubrel::settings::testing::AppFolderTest;
using platform::files::FileStep;
using platform::files::inject_file_fault_for_testing;

const Uuid kNetwork = *parse_uuid("0e3c9f5a-7b21-4d8e-9a6f-1c2b3d4e5f60");
constexpr std::string_view kParticipant = "2f1c4e0a-9b7d-4c1e-8f3a-5d6b7c8d9e0f";
constexpr std::string_view kParticipantUpperCase = "2F1C4E0A-9B7D-4C1E-8F3A-5D6B7C8D9E0F";

TEST_F(PreferenceCommands, SaveRefusesEveryBrokenLimitAndChangesNothing) {
  struct Case {
    std::string_view name;
    std::function<void(Preferences&)> change;
    bool accepted;
  };
  const float kInf = std::numeric_limits<float>::infinity();
  const float kNan = std::numeric_limits<float>::quiet_NaN();
  const Binding binding{"raw:kbd", 65, "common", {}, {}, std::nullopt, std::nullopt, std::nullopt};
  const Case cases[] = {
      {"default", [](Preferences&) {}, true},
      {"schema 2", [](Preferences& p) { p.schema_version = 2; }, false},
      {"100 bindings", [&](Preferences& p) { p.bindings.assign(100, binding); }, true},
      {"101 bindings", [&](Preferences& p) { p.bindings.assign(101, binding); }, false},
      {"dsp gain 3", [](Preferences& p) { p.dsp.gain = 3.0f; }, true},
      {"dsp gain 3.5", [](Preferences& p) { p.dsp.gain = 3.5f; }, false},
      {"dsp gain below 0", [](Preferences& p) { p.dsp.gain = -0.001f; }, false},
      {"threshold -100", [](Preferences& p) { p.dsp.voice_activation_threshold_db = -100.0f; },
       true},
      {"threshold -100.5", [](Preferences& p) { p.dsp.voice_activation_threshold_db = -100.5f; },
       false},
      {"threshold 0.5", [](Preferences& p) { p.dsp.voice_activation_threshold_db = 0.5f; }, false},
      {"threshold NaN", [&](Preferences& p) { p.dsp.voice_activation_threshold_db = kNan; }, false},
      {"attenuation -60", [](Preferences& p) { p.dsp.tx_attenuation_db = -60.0f; }, true},
      {"attenuation -61", [](Preferences& p) { p.dsp.tx_attenuation_db = -61.0f; }, false},
      {"width 40", [](Preferences& p) { p.overlay_options.width = 40.0; }, true},
      {"width 39.9", [](Preferences& p) { p.overlay_options.width = 39.9; }, false},
      {"width 2000.1", [](Preferences& p) { p.overlay_options.width = 2000.1; }, false},
      {"height 24", [](Preferences& p) { p.overlay_options.height = 24.0; }, true},
      {"height 23", [](Preferences& p) { p.overlay_options.height = 23.0; }, false},
      {"text scale 2.5", [](Preferences& p) { p.overlay_options.text_scale = 2.5; }, true},
      {"text scale 0.4", [](Preferences& p) { p.overlay_options.text_scale = 0.4; }, false},
      {"network gain 6", [&](Preferences& p) { p.network_settings["a"] = BusSettings{6.0f}; },
       true},
      {"network gain 6.5", [&](Preferences& p) { p.network_settings["a"] = BusSettings{6.5f}; },
       false},
      {"network pan infinite",
       [&](Preferences& p) { p.network_settings["a"] = BusSettings{1.0f, kInf}; }, false},
      {"network duck NaN",
       [&](Preferences& p) {
         p.network_settings["a"] = BusSettings{1.0f, 0.0f, false, 0, MixPolicy::duck, kNan};
       },
       false},
      {"participant volume 2",
       [](Preferences& p) { p.participant_volumes[std::string(kParticipant)] = 2.0f; }, true},
      {"participant volume 2.0000002",
       [](Preferences& p) { p.participant_volumes[std::string(kParticipant)] = 2.0000002f; },
       false},
      {"participant key not a UUID", [](Preferences& p) { p.participant_volumes["bob"] = 1.0f; },
       false},
      {"participant key braced",
       [](Preferences& p) {
         p.participant_volumes["{2F1C4E0A-9B7D-4C1E-8F3A-5D6B7C8D9E0F}"] = 1.0f;
       },
       true},
      {"radio volume 2", [](Preferences& p) { p.radio_broadcast_volume = 2.0f; }, true},
      {"radio volume 2.5", [](Preferences& p) { p.radio_broadcast_volume = 2.5f; }, false},
      {"radio volume infinite", [&](Preferences& p) { p.radio_broadcast_volume = kInf; }, false},
      {"overlay opacity NaN", [](Preferences& p) { p.overlay_options.opacity = std::nan(""); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nubrel::settings::testing::RecordingWorld world;
    auto value = default_preferences();
    c.change(value);
    auto result = save_preferences_command(world.context, value);
    EXPECT_EQ(result.ok(), c.accepted);
    if (c.accepted) continue;
    EXPECT_EQ(result.error(), "invalid_preferences");
    EXPECT_TRUE(world.log.entries().empty());
    EXPECT_EQ(world.prefs.copy(), default_preferences());
  }
}

TEST_F(PreferenceCommands, SwitchingTheActiveNetworkOrdersEventsAndPlaysTheCueAfterTheSave) {
  nubrel::settings::testing::RecordingWorld world;
  auto value = default_preferences();
  value.active_network = kNetwork;
  value.network_change_sound = true;
  value.overlay = "hidden";
  value.dsp.tx_attenuation = true;

  ASSERT_TRUE(save_preferences_command(world.context, value).ok());
  EXPECT_EQ(world.log.entries(), (std::vector<std::string>{
                                     "set_voice_activation_network none",
                                     "clear_ptt_latch",
                                     "set_ptt_target none",
                                     "event ptt-state",
                                     "event preferences-updated",
                                     "set_broadcast_gain 1.0",
                                     "set_tx_attenuation on -12.0",
                                     "apply_participant_volumes 0",
                                     "set_capture_settings 1.0",
                                     "play_network_change_cue",
                                 }));
  value.overlay = "STANDARD";
  auto events = world.services.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].payload, "null");
  EXPECT_EQ(events[1].payload, compact(value));
  EXPECT_EQ(world.prefs.copy(), value);
  EXPECT_EQ(parse_preferences_text(app_file_text(kPreferencesFile)), value);
}

TEST_F(PreferenceCommands, ASaveThatFailsOnDiskChangesNothing) {
  for (auto step : {FileStep::create, FileStep::rename}) {
    SCOPED_TRACE(static_cast<int>(step));
    nubrel::settings::testing::RecordingWorld world;
    auto value = default_preferences();
    value.active_network = kNetwork;
    value.network_change_sound = true;
    value.language = "fr";
    inject_file_fault_for_testing(step);
    auto result = save_preferences_command(world.context, value);
    inject_file_fault_for_testing(std::nullopt);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "config_unavailable");
    EXPECT_EQ(world.prefs.copy(), default_preferences());
    EXPECT_TRUE(world.log.entries().empty());
    EXPECT_TRUE(world.services.events().empty());

    ASSERT_TRUE(set_participant_volume_command(world.context, kParticipant, 0.5f).ok());
    EXPECT_EQ(parse_preferences_text(app_file_text(kPreferencesFile))->language, "en")
        << "the next save of something else does not write the failed change";
  }
}

TEST_F(PreferenceCommands, TogglingVoiceActivationLeavesTheLatchAlone) {
  nubrel::settings::testing::RecordingWorld world;
  auto value = default_preferences();
  value.voice_activation = true;
  ASSERT_TRUE(save_preferences_command(world.context, value).ok());
  auto log = world.log.entries();
  EXPECT_EQ(log.front(), "set_voice_activation_network none");
  EXPECT_EQ(std::count(log.begin(), log.end(), "clear_ptt_latch"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "event ptt-state"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "play_network_change_cue"), 0);

  nubrel::settings::testing::RecordingWorld unchanged;
  ASSERT_TRUE(save_preferences_command(unchanged.context, default_preferences()).ok());
  EXPECT_EQ(unchanged.log.entries().front(), "event preferences-updated");
}

TEST_F(PreferenceCommands, ParticipantVolumes) {
  struct Case {
    std::string_view participant;
    float gain;
    std::string_view outcome;  // "stored", "removed" or the error code
  };
  const Case cases[] = {
      {kParticipant, 1.0f, "removed"},
      {kParticipant, 0.99999994f, "removed"},
      {kParticipant, 1.0000001f, "stored"},
      {kParticipant, 2.0f, "stored"},
      {kParticipant, 0.0f, "stored"},
      {kParticipantUpperCase, 0.5f, "stored"},
      {kParticipant, 2.0000002f, "invalid_preferences"},
      {kParticipant, -0.1f, "invalid_preferences"},
      {kParticipant, std::numeric_limits<float>::quiet_NaN(), "invalid_preferences"},
      {kParticipant, std::numeric_limits<float>::infinity(), "invalid_preferences"},
      {"bob", 0.5f, "invalid_preferences"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.participant) + " " + std::to_string(c.gain));
    nubrel::settings::testing::RecordingWorld world;
    world.prefs.with(
        [](Preferences& p) { p.participant_volumes[std::string(kParticipant)] = 0.25f; });
    auto result = set_participant_volume_command(world.context, c.participant, c.gain);
    auto volumes = world.prefs.copy().participant_volumes;
    if (c.outcome == "invalid_preferences") {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), c.outcome);
      EXPECT_EQ(volumes.at(std::string(kParticipant)), 0.25f);
      EXPECT_TRUE(world.log.entries().empty());
      continue;
    }
    ASSERT_TRUE(result.ok());
    // Another spelling of the same UUID is a separate entry beside the seeded one.
    size_t others = c.participant == kParticipant ? 0 : 1;
    EXPECT_EQ(volumes.size(), others + (c.outcome == "stored" ? 1u : 0u));
    if (c.outcome == "stored") {
      EXPECT_EQ(volumes.at(std::string(c.participant)), c.gain);
    }
    EXPECT_EQ(world.log.entries(),
              (std::vector<std::string>{"apply_participant_volume " + std::string(c.participant) +
                                            " " + format_f32(c.gain),
                                        "event preferences-updated"}));
    EXPECT_EQ(parse_preferences_text(app_file_text(kPreferencesFile))->participant_volumes,
              volumes);
  }
}

TEST_F(PreferenceCommands, AFailedVolumeSaveLeavesTheRecordAsItWasAndEmitsNothing) {
  nubrel::settings::testing::RecordingWorld world;
  inject_file_fault_for_testing(FileStep::rename);
  auto result = set_participant_volume_command(world.context, kParticipant, 0.5f);
  inject_file_fault_for_testing(std::nullopt);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "config_unavailable");
  EXPECT_TRUE(world.services.events().empty());
  EXPECT_TRUE(world.prefs.copy().participant_volumes.empty());
  // The mixer follows the slider whatever the disk does.
  EXPECT_EQ(world.log.entries(), std::vector<std::string>{"apply_participant_volume " + std::string(kParticipant) + " " + format_f32(0.5f)});
}

TEST_F(PreferenceCommands, VolumeStepsQueuedDuringAWriteShareOneAndEndOnTheNewest) {
  nubrel::settings::testing::RecordingWorld world;
  ASSERT_TRUE(set_participant_volume_command(world.context, kParticipant, 0.1f).ok());
  const auto before = app_file_text(kPreferencesFile);
  std::vector<QueuedPreferencesSave> steps;
  for (float gain : {0.2f, 0.3f, 0.4f, 0.5f}) {
    steps.push_back(queue_participant_volume(world.context, kParticipant, gain).value());
  }
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) EXPECT_TRUE(step->wait().ok());

  EXPECT_EQ(world.prefs.copy().participant_volumes.at(std::string(kParticipant)), 0.5f);
  EXPECT_EQ(parse_preferences_text(app_file_text(kPreferencesFile))->participant_volumes.at(std::string(kParticipant)),
            0.5f);
  EXPECT_EQ(app_file_text(kPreferencesBackupFile), before) << "the four steps took one write";
  auto announced = world.services.events();
  ASSERT_EQ(announced.size(), 5u);
  EXPECT_EQ(parse_preferences_text(announced.back().payload)->participant_volumes.at(std::string(kParticipant)), 0.5f);
}

TEST_F(PreferenceCommands, UserNames) {
  struct Case {
    std::string name;
    std::optional<std::string> stored;
  };
  std::string hundred_wide;
  for (int i = 0; i < 100; ++i) hundred_wide += "\xF0\x9F\x98\x80";
  const Case cases[] = {
      {"  Bob  ", "Bob"},
      {"\t\u3000Ana\u00A0Lee\u2029\n", "Ana\u00A0Lee"},
      {hundred_wide, hundred_wide},
      {std::string(100, 'a'), std::string(100, 'a')},
      {" " + std::string(100, 'a') + " ", std::string(100, 'a')},
      {std::string(101, 'a'), std::nullopt},
      {"    ", std::nullopt},
      {"", std::nullopt},
      {"\u2003\u0085", std::nullopt},
  };
  for (const auto& c : cases) {
    nubrel::settings::testing::RecordingWorld world;
    world.user_name.replace("before");
    auto result = set_user_name_command(world.context, c.name);
    EXPECT_EQ(result.ok(), c.stored.has_value()) << c.name;
    EXPECT_EQ(world.user_name.copy(), c.stored.value_or("before")) << c.name;
    if (!result.ok()) {
      EXPECT_EQ(result.error(), "invalid_user_name");
    }
    EXPECT_TRUE(world.log.entries().empty());
  }
}

TEST_F(PreferenceCommands, PreferencesFillsBindingTextsInTheReplyOnly) {
  nubrel::settings::testing::RecordingWorld world;
  world.services.devices = {{"raw:other", "raw:other", true}, {"raw:kbd", "raw:kbd", true}};
  world.prefs.with([](Preferences& p) {
    p.bindings = {
        {"raw:kbd", 65, "common", {17, 16}, {}, std::nullopt, "Old name", std::nullopt},
        {"raw:gone", 259, "next", {}, {}, std::nullopt, "Stored", std::nullopt},
        {"raw:gone", 17, "previous", {}, {}, "Kept", std::nullopt, "x"},
    };
  });
  auto stored = world.prefs.copy();
  auto reply = *preferences_from_json_value(*parse_json_text(preferences_command(world.context)));
  EXPECT_EQ(world.prefs.copy(), stored);
  EXPECT_EQ(reply.bindings[0], (Binding{"raw:kbd",
                                        65,
                                        "common",
                                        {17, 16},
                                        {"Ctrl", "Shift"},
                                        "Ctrl+Shift+KeyA",
                                        "raw:kbd",
                                        "KeyA"}));
  EXPECT_EQ(reply.bindings[1],
            (Binding{"raw:gone", 259, "next", {}, {}, std::nullopt, "Stored", "Mouse 4"}));
  EXPECT_EQ(reply.bindings[2],
            (Binding{"raw:gone", 17, "previous", {}, {}, "Kept", std::nullopt, "Ctrl"}));
}

}  // namespace
}  // namespace nubrel::settings
