#include "app/dispatcher.h"

#include <gtest/gtest.h>

#include <boost/asio/thread_pool.hpp>
#include <set>

#include "app/level_commands.h"
#include "app/testing/every_command.h"
#include "app/testing/recording_reply.h"

namespace nubrel::app {
namespace {

using testing::Answer;
using testing::RecordingReply;

constexpr std::string_view kUuid = "67e55044-10b1-426f-9247-bb680e5fe0c8";

// Arguments each command accepts, as the page would send them.
nlohmann::json valid_args(const CommandEntry& entry) {
  const std::map<std::string_view, nlohmann::json> examples = {
      {"api", {{"path", "/api/v1/me"}, {"method", "GET"}}},
      {"ptt", {{"pressed", true}}},
      {"mute", {{"microphone", true}, {"deafen", false}}},
      {"overlay", {{"mode", "HIDDEN"}, {"locked", false}}},
      {"radio_play", {{"mediaId", kUuid}}},
      {"radio_seek", {{"positionMs", 7}}},
      {"preview_dsp", {{"value", to_json_value(settings::Dsp{})}}},
      {"diagnostics", {{"detailedStats", true}}},
      {"set_user_name", {{"name", "text"}}},
      {"configure_audio", {{"input", "text"}, {"output", nullptr}}},
      {"capture_binding", {{"enabled", true}}},
      {"microphone_test", {{"enabled", true}}},
      {"save_preferences", {{"value", settings::preferences_to_json_value(settings::Preferences{})}}},
      {"overlay_position", {{"x", 7}, {"y", 7}}},
      {"open_nubrel_enter", {{"link", "text"}}},
      {"radio_import_file", {{"path", "text"}}},
      {"radio_share_media", {{"mediaId", kUuid}, {"recipientUserId", kUuid}}},
      {"overlay_dimensions", {{"width", 1.5}, {"height", 1.5}}},
      {"radio_remove_media", {{"id", kUuid}}},
      {"radio_save_playlist", {{"name", "text"}, {"items", nlohmann::json::array()}}},
      {"radio_set_media_gain", {{"id", kUuid}, {"gainDb", 1.5}}},
      {"radio_delete_playlist", {{"id", kUuid}}},
      {"set_participant_volume", {{"participantId", "text"}, {"gain", 1.5}}},
      {"overlay_content_height", {{"height", 1.5}}},
      {"radio_youtube_metadata", {{"url", "text"}, {"analysisId", "text"}}},
      {"radio_youtube_download", {{"url", "text"}}},
      {"radio_broadcast_volume", {{"volume", 1.5}}},
      {"radio_receive_transfer", {{"transferId", kUuid}}},
  };
  auto found = examples.find(entry.name);
  if (found != examples.end()) return found->second;
  EXPECT_TRUE(entry.args.record().fields().empty()) << entry.name << " needs an example";
  return nlohmann::json::object();
}

struct Call {
  std::shared_ptr<RecordingReply> reply = std::make_shared<RecordingReply>();
  bool handled = false;
};

Call invoke(const Dispatcher& dispatcher, std::string name, std::optional<std::string> args) {
  Call call;
  call.handled = dispatcher.invoke_handler({std::move(name), std::move(args), "main", call.reply});
  return call;
}

class DispatcherTest : public ::testing::Test {
 protected:
  boost::asio::thread_pool pool_{2};
  std::shared_ptr<CommandRegistry> registry_ = std::make_shared<CommandRegistry>();
  Dispatcher dispatcher_{registry_, [this] { return boost::asio::any_io_executor(pool_.get_executor()); }};
};

TEST_F(DispatcherTest, RoutesEveryCommandOfTheTableToItsBody) {
  ASSERT_TRUE(testing::register_every_command(*registry_, [](const CommandEntry& entry, const auto&) -> CommandResult {
                return nlohmann::json(entry.name);
              }).ok());
  std::set<std::string_view> names;
  for (const auto& entry : command_table()) names.insert(entry.name);
  EXPECT_EQ(names.size(), 51u);
  EXPECT_EQ(std::count_if(command_table().begin(), command_table().end(),
                          [](const CommandEntry& s) { return s.mode == CommandMode::sync; }),
            18);

  for (const auto& entry : command_table()) {
    auto call = invoke(dispatcher_, std::string(entry.name), valid_args(entry).dump());
    ASSERT_TRUE(call.handled) << entry.name;
    if (entry.mode == CommandMode::sync) {
      EXPECT_EQ(call.reply->answer(), (Answer{true, "\"" + std::string(entry.name) + "\""}))
          << entry.name;
    }
    EXPECT_EQ(call.reply->wait(), (Answer{true, "\"" + std::string(entry.name) + "\""}))
        << entry.name;
    EXPECT_EQ(call.reply->answers(), 1);
  }
}

TEST_F(DispatcherTest, NamesOutsideTheTableAreLeftToTheShell) {
  for (std::string name :
       {"Ptt", "API", "radio_playx", "", "pt", "ptt ", "abcdefgh", "abcdefghi",
        "radio_incoming_transfer", "radio_incoming_transfers_", "plugin:window|close"}) {
    auto call = invoke(dispatcher_, name, "{}");
    EXPECT_FALSE(call.handled) << name;
    EXPECT_FALSE(call.reply->answer().has_value()) << name;
  }
}

TEST_F(DispatcherTest, CommandsWithoutABodyReadTheirArgumentsThenAnswerUnavailable) {
  for (std::string name : {"ptt", "api", "login"}) {
    const CommandEntry& entry = *find_command(name);
    auto call = invoke(dispatcher_, name, valid_args(entry).dump());
    EXPECT_TRUE(call.handled);
    EXPECT_EQ(call.reply->wait(), (Answer{false, "command_unavailable"})) << name;
  }
  EXPECT_EQ(
      invoke(dispatcher_, "ptt", "{}").reply->answer(),
      (Answer{
          false,
          "invalid args `pressed` for command `ptt`: command ptt missing required key pressed"}));
}

TEST_F(DispatcherTest, ArgumentErrorsAnswerBeforeTheBodyRuns) {
  int runs = 0;
  ASSERT_TRUE(registry_
                  ->add_sync("ptt",
                             [&](const PttArgs&) -> CommandResult {
                               ++runs;
                               return nlohmann::json();
                             })
                  .ok());
  ASSERT_TRUE(registry_
                  ->add_task("radio_seek",
                             [&](SeekArgs) -> CommandTask {
                               ++runs;
                               co_return nlohmann::json();
                             })
                  .ok());
  auto ptt = invoke(dispatcher_, "ptt", "{}");
  EXPECT_EQ(
      ptt.reply->answer(),
      (Answer{
          false,
          "invalid args `pressed` for command `ptt`: command ptt missing required key pressed"}));
  auto seek = invoke(dispatcher_, "radio_seek", R"({"positionMs": 1.5})");
  EXPECT_EQ(seek.reply->wait(), (Answer{false,
                                        "invalid args `positionMs` for command `radio_seek`: "
                                        "invalid type: floating point `1.5`, expected i64"}));
  auto bytes = invoke(dispatcher_, "ptt", std::nullopt);
  EXPECT_FALSE(bytes.reply->answer()->ok);
  EXPECT_EQ(runs, 0);
}

TEST_F(DispatcherTest, ArgumentsNestedTooDeeplyAreRefusedBeforeAnythingReadsThem) {
  int reads = 0;
  ASSERT_TRUE(registry_
                  ->add_task("save_preferences",
                             [&](PreferencesArgs) -> CommandTask {
                               ++reads;
                               co_return nlohmann::json();
                             })
                  .ok());
  std::string deep = R"({"value":{"bindings":)";
  for (int i = 0; i < 20000; ++i) deep += '[';
  for (int i = 0; i < 20000; ++i) deep += ']';
  deep += "}}";
  EXPECT_EQ(invoke(dispatcher_, "save_preferences", deep).reply->wait(),
            (Answer{false, "invalid args `value` for command `save_preferences`: invalid_json"}));
  EXPECT_EQ(reads, 0);
}

TEST_F(DispatcherTest, BodyErrorsAndThrowsReachThePageAsText) {
  ASSERT_TRUE(
      registry_
          ->add_sync("ptt", [](const PttArgs&) -> CommandResult { return error("tx_denied"); })
          .ok());
  ASSERT_TRUE(registry_
                  ->add_task("login",
                             []() -> CommandTask {
                               throw std::runtime_error("boom");
                               co_return nlohmann::json();
                             })
                  .ok());
  EXPECT_EQ(invoke(dispatcher_, "ptt", R"({"pressed": true})").reply->answer(),
            (Answer{false, "tx_denied"}));
  EXPECT_EQ(invoke(dispatcher_, "login", "{}").reply->wait(), (Answer{false, "internal_error"}));
}

TEST_F(DispatcherTest, RegistrationChecksTheTable) {
  auto ptt = [](const PttArgs&) -> CommandResult { return nlohmann::json(); };
  EXPECT_EQ(registry_->add_sync("Ptt", ptt).error(), "unknown_command");
  EXPECT_EQ(registry_->add_sync("login", [] { return CommandResult(nlohmann::json()); }).error(), "wrong_command_mode");
  EXPECT_EQ(registry_->add_sync("mute", ptt).error(), "wrong_command_args");
  EXPECT_EQ(registry_->add_sync("capture_meter", ptt).error(), "wrong_command_args");
  EXPECT_TRUE(registry_->add_sync("ptt", ptt).ok());
}

class FakeLevels final : public audio_engine::EngineLevels {
 public:
  settings::LevelMeter level;
  bool refuse_monitor = false;
  std::optional<bool> monitor;
  audio_engine::ConnectionQuality quality = 1;
  // What the next measurement of the rooms finds.
  audio_engine::ConnectionQuality measured = 1;
  settings::LevelMeter capture_level() const override { return level; }
  Status set_microphone_monitor(bool enabled) override {
    if (refuse_monitor) return error("device_lost");
    monitor = enabled;
    return {};
  }
  audio_engine::ConnectionQuality connection_quality_level() const override { return quality; }
  boost::asio::awaitable<audio_engine::ConnectionQuality> measure_connection_quality() override {
    quality = measured;
    co_return quality;
  }
};

TEST_F(DispatcherTest, AudioCommandsAnswerFromTheEngine) {
  auto engine = std::make_shared<FakeLevels>();
  ASSERT_TRUE(register_audio_commands(*registry_, engine).ok());

  EXPECT_EQ(invoke(dispatcher_, "capture_meter", "{}").reply->answer(),
            (Answer{true, R"({"active":false,"dbfs":-100.0})"}));
  engine->level = {-23.01f, true};
  EXPECT_EQ(invoke(dispatcher_, "capture_meter", "{}").reply->answer(),
            (Answer{true, R"({"active":true,"dbfs":-23.01})"}));

  // Each ask measures the rooms again: the page's bars follow the links, not the last diagnostics.
  EXPECT_EQ(invoke(dispatcher_, "connection_quality", "{}").reply->wait(), (Answer{true, "1"}));
  engine->measured = 3;
  EXPECT_EQ(invoke(dispatcher_, "connection_quality", "{}").reply->wait(), (Answer{true, "3"}));

  EXPECT_EQ(invoke(dispatcher_, "microphone_test", R"({"enabled": true})").reply->answer(),
            (Answer{true, "null"}));
  EXPECT_EQ(engine->monitor, true);
  engine->refuse_monitor = true;
  EXPECT_EQ(invoke(dispatcher_, "microphone_test", R"({"enabled": false})").reply->answer(),
            (Answer{false, "audio_device_unavailable"}));
}

}  // namespace
}  // namespace nubrel::app
