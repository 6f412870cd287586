#include "radio/library_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/json_number.h"
#include "base/testing/run_task.h"
#include "radio/broadcast_volume.h"
#include "base/error_codes.h"
#include "radio/testing/media.h"
#include "radio/testing/test_app.h"
#include "settings/testing/saved_in_memory.h"
#include "radio/testing/host_tools.h"

namespace nubrel::radio {
namespace {

using testing::TestApp;

std::string code_of(const Result<Json>& answer) { return answer.ok() ? "ok" : answer.error().text(); }
std::string code_of(const Result<JsonReply>& answer) { return answer.ok() ? "ok" : answer.error().text(); }

// The page's view of an answer.
Json json_of(const Result<JsonReply>& answer) { return answer.ok() ? parse_json_text(answer->text()).value() : Json(); }

// The user's answer in the file dialog.
class AnsweringChooser final : public platform::dialogs::FileChooser {
 public:
  std::optional<std::string> answer;
  platform::dialogs::FileFilter asked;
  std::optional<std::string> choose_file(const platform::dialogs::FileFilter& filter) override {
    asked = filter;
    return answer;
  }
};

class LibraryCommands : public ::testing::Test {
 protected:
  LibraryCommands() : context_(std::make_shared<RadioContext>(app_.app())) {
    context_->runtime = std::make_shared<RadioRuntime>(1.0f);
    context_->prefs = std::make_shared<Guarded<settings::Preferences>>(settings::default_preferences());
    context_->events = events_;
    context_->write_preferences = [this](const settings::PreferencesEdit& edit) {
      return settings::testing::save_in_memory(*context_->prefs, edit, saved_);
    };
    context_->file_chooser = chooser_;
    context_->tasks = runtime_.task_executor();
    context_->blocking = runtime_.blocking_executor();
  }

  template <class T>
  T run(boost::asio::awaitable<T> task) {
    return nubrel::testing::run_task(runtime_, std::move(task));
  }

  Json imported(const std::string& name) {
    testing::make_tone(app_.root() / name, "wav");
    auto media = run(radio_import_file(context_, (app_.root() / name).string()));
    EXPECT_TRUE(media.ok()) << code_of(media);
    return json_of(media);
  }

  Runtime runtime_{2, 2};
  TestApp app_;
  std::shared_ptr<RecordingEventSink> events_ = std::make_shared<RecordingEventSink>();
  std::shared_ptr<AnsweringChooser> chooser_ = std::make_shared<AnsweringChooser>();
  Status saved_;
  std::shared_ptr<RadioContext> context_;
};

TEST_F(LibraryCommands, AnswerTheStoresRecordsAndCodes) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  EXPECT_EQ(json_of(radio_library(*context_)), (Json{{"media", Json::array()}, {"playlists", Json::array()}}));
  Json media = imported("song.wav");
  EXPECT_EQ(media["source_type"], "LOCAL_FILE");
  EXPECT_EQ(media["title"], "song");
  auto id = *parse_uuid(media["id"].get<std::string>());
  EXPECT_EQ(code_of(run(radio_import_file(context_, (app_.root() / "missing.wav").string()))), errc::radio_file_unavailable);

  auto created = run(radio_save_playlist(context_, std::nullopt, "Evening", {id, id}, std::nullopt));
  ASSERT_TRUE(created.ok()) << code_of(created);
  EXPECT_EQ(json_of(created)["repeat"], false);
  auto playlist = *parse_uuid(json_of(created)["id"].get<std::string>());
  ASSERT_TRUE(run(radio_save_playlist(context_, playlist, "Evening", {id}, true)).ok());
  auto kept = run(radio_save_playlist(context_, playlist, "Late", {id}, std::nullopt));
  EXPECT_EQ(json_of(kept)["repeat"], true);
  EXPECT_EQ(json_of(radio_library(*context_))["playlists"].size(), 1u);

  EXPECT_EQ(code_of(run(radio_save_playlist(context_, std::nullopt, " ", {}, std::nullopt))), errc::invalid_name);
  EXPECT_EQ(code_of(run(radio_delete_playlist(context_, random_uuid()))), errc::radio_playlist_not_found);
  EXPECT_EQ(code_of(run(radio_remove_media(context_, random_uuid()))), errc::radio_media_not_found);
  EXPECT_EQ(code_of(run(radio_delete_playlist(context_, playlist))), "ok");
  EXPECT_EQ(code_of(run(radio_remove_media(context_, id))), "ok");
  EXPECT_TRUE(json_of(radio_library(*context_))["media"].empty());
}

TEST_F(LibraryCommands, AMediaGainReachesTheBroadcastOnlyForTheMediaOnAir) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  auto on_air = *parse_uuid(imported("on-air.wav")["id"].get<std::string>());
  testing::make_tone(app_.root() / "other.wav", "wav", 880);
  auto other = *parse_uuid(json_of(run(radio_import_file(context_, (app_.root() / "other.wav").string())))["id"].get<std::string>());
  context_->runtime->set_paused_playback(on_air, 3, 0);

  auto changed = run(radio_set_media_gain(context_, on_air, 6.5f));
  ASSERT_TRUE(changed.ok()) << code_of(changed);
  EXPECT_EQ(json_of(changed)["gain_db"], 6.5);
  EXPECT_EQ(context_->runtime->media_gain_db.load(), 6.5f);

  ASSERT_TRUE(run(radio_set_media_gain(context_, other, -3.0f)).ok());
  EXPECT_EQ(context_->runtime->media_gain_db.load(), 6.5f);
  // A gain the store refuses leaves the live value alone, even for the media on air.
  EXPECT_EQ(code_of(run(radio_set_media_gain(context_, on_air, narrow_to_f32(1e300)))), errc::invalid_preferences);
  EXPECT_EQ(code_of(run(radio_set_media_gain(context_, on_air, 12.5f))), errc::invalid_preferences);
  EXPECT_EQ(context_->runtime->media_gain_db.load(), 6.5f);
}

TEST_F(LibraryCommands, RecordsAnswerInTheirOwnKeyOrderWithTheShortFormOfTheirFloats) {
  if (!nubrel::radio::testing::host_tools_run())
    GTEST_SKIP() << nubrel::radio::testing::kNoHostTools;
  auto id = *parse_uuid(imported("song.wav")["id"].get<std::string>());
  auto changed = run(radio_set_media_gain(context_, id, 0.1f));
  ASSERT_TRUE(changed.ok()) << code_of(changed);
  const std::string& text = changed->text();
  EXPECT_TRUE(text.starts_with("{\"id\":\"" + uuid_text(id) + "\",\"title\":\"song\",")) << text;
  EXPECT_TRUE(text.ends_with(",\"gain_db\":0.1}")) << text;
  const auto library = radio_library(*context_)->text();
  EXPECT_TRUE(library.starts_with("{\"media\":[{\"id\":")) << library;
  EXPECT_NE(library.find(",\"gain_db\":0.1}"), std::string::npos) << library;
}

TEST_F(LibraryCommands, TheChooserOffersAudioAndAnswersThePathOrNull) {
  EXPECT_EQ(json_of(run(radio_choose_file(context_))), Json(nullptr));
  EXPECT_EQ(chooser_->asked.name, "Audio");
  EXPECT_EQ(chooser_->asked.extensions,
            (std::vector<std::string>{"mp3", "m4a", "aac", "ogg", "opus", "flac", "wav", "webm"}));
  chooser_->answer = "/home/me/Music/song.mp3";
  EXPECT_EQ(json_of(run(radio_choose_file(context_))), Json("/home/me/Music/song.mp3"));
}

TEST_F(LibraryCommands, TheBroadcastVolumeIsCheckedStoredSavedAndAnnounced) {
  struct Case {
    float volume;
    std::string_view code;
  };
  const Case refused[] = {{2.0001f, errc::invalid_preferences},
                          {-0.1f, errc::invalid_preferences},
                          {std::numeric_limits<float>::quiet_NaN(), errc::invalid_preferences},
                          {std::numeric_limits<float>::infinity(), errc::invalid_preferences}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.volume);
    EXPECT_EQ(code_of(radio_broadcast_volume(*context_, c.volume)), c.code);
    EXPECT_EQ(context_->runtime->broadcast_volume.load(), 1.0f);
    EXPECT_EQ(context_->prefs->copy().radio_broadcast_volume, 1.0f);
  }
  EXPECT_TRUE(events_->events().empty());

  for (float volume : {0.0f, 2.0f, 1.5f}) {
    ASSERT_EQ(code_of(radio_broadcast_volume(*context_, volume)), "ok");
    EXPECT_EQ(context_->runtime->broadcast_volume.load(), volume);
    auto announced = events_->events_named("preferences-updated");
    ASSERT_FALSE(announced.empty());
    EXPECT_EQ(parse_json_text(announced.back().payload)->at("radio_broadcast_volume"), volume);
  }
  // A failed save changes nothing, live or in memory, and announces nothing.
  saved_ = error("config_unavailable");
  const auto announced = events_->events().size();
  EXPECT_EQ(code_of(radio_broadcast_volume(*context_, 0.5f)), "config_unavailable");
  EXPECT_EQ(context_->runtime->broadcast_volume.load(), 1.5f);
  EXPECT_EQ(context_->prefs->copy().radio_broadcast_volume, 1.5f);
  EXPECT_EQ(events_->events().size(), announced);
}

}  // namespace
}  // namespace nubrel::radio
