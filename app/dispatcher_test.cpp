#include "app/dispatcher.h"

#include <gtest/gtest.h>

#include <boost/asio/thread_pool.hpp>
#include <set>

#include "app/level_commands.h"
#include "app/testing/recording_reply.h"

namespace nubrel::app {
namespace {

using testing::Answer;
using testing::RecordingReply;

nlohmann::json valid_value(const ArgEntry& arg) {
  switch (arg.type) {
    case ArgType::boolean:
      return true;
    case ArgType::text:
      return "text";
    case ArgType::f32:
    case ArgType::f64:
      return 1.5;
    case ArgType::i32:
    case ArgType::i64:
      return 7;
    case ArgType::uuid:
      return "67e55044-10b1-426f-9247-bb680e5fe0c8";
    case ArgType::uuid_array:
      return nlohmann::json::array();
    case ArgType::any_json:
      return nlohmann::json::object();
    case ArgType::record:
      return nlohmann::json::object();
  }
  return nullptr;
}

nlohmann::json valid_args(const CommandEntry& entry) {
  nlohmann::json args = nlohmann::json::object();
  for (const auto& arg : entry.args) args[std::string(arg.key)] = valid_value(arg);
  return args;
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
  registry_->add_record_reader(
      "Dsp", [](const nlohmann::json& v) -> Result<std::any> { return std::any(v); });
  registry_->add_record_reader(
      "Preferences", [](const nlohmann::json& v) -> Result<std::any> { return std::any(v); });
  registry_->add_record_reader(
      "OverlayOptions", [](const nlohmann::json& v) -> Result<std::any> { return std::any(v); });
  std::set<std::string_view> names;
  for (const auto& entry : command_table()) {
    names.insert(entry.name);
    std::string name(entry.name);
    Status added = entry.mode == CommandMode::sync
                       ? registry_->add_sync(name,
                                             [name](const CommandArgs&) -> CommandResult {
                                               return nlohmann::json(name);
                                             })
                       : registry_->add_task(
                             name, [name](CommandArgs) -> boost::asio::awaitable<CommandResult> {
                               co_return nlohmann::json(name);
                             });
    ASSERT_TRUE(added.ok()) << name;
  }
  EXPECT_EQ(names.size(), 49u);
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
                             [&](const CommandArgs&) -> CommandResult {
                               ++runs;
                               return nlohmann::json();
                             })
                  .ok());
  ASSERT_TRUE(registry_
                  ->add_task("radio_seek",
                             [&](CommandArgs) -> boost::asio::awaitable<CommandResult> {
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
  registry_->add_record_reader("Preferences", [&](const nlohmann::json& v) -> Result<std::any> {
    ++reads;
    return std::any(v);
  });
  ASSERT_TRUE(registry_
                  ->add_task("save_preferences",
                             [](CommandArgs) -> boost::asio::awaitable<CommandResult> {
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
          ->add_sync("ptt", [](const CommandArgs&) -> CommandResult { return error("tx_denied"); })
          .ok());
  ASSERT_TRUE(registry_
                  ->add_task("login",
                             [](CommandArgs) -> boost::asio::awaitable<CommandResult> {
                               throw std::runtime_error("boom");
                               co_return nlohmann::json();
                             })
                  .ok());
  EXPECT_EQ(invoke(dispatcher_, "ptt", R"({"pressed": true})").reply->answer(),
            (Answer{false, "tx_denied"}));
  EXPECT_EQ(invoke(dispatcher_, "login", "{}").reply->wait(), (Answer{false, "internal_error"}));
}

TEST_F(DispatcherTest, RegistrationChecksTheTable) {
  auto sync = [](const CommandArgs&) -> CommandResult { return nlohmann::json(); };
  EXPECT_EQ(registry_->add_sync("Ptt", sync).error(), "unknown_command");
  EXPECT_EQ(registry_->add_sync("login", sync).error(), "wrong_command_mode");
}

class FakeEngine final : public audio_engine::EngineLevels {
 public:
  settings::LevelMeter level;
  bool refuse_monitor = false;
  std::optional<bool> monitor;
  audio_engine::ConnectionQuality quality = 1;
  settings::LevelMeter capture_level() const override { return level; }
  Status set_microphone_monitor(bool enabled) override {
    if (refuse_monitor) return error("device_lost");
    monitor = enabled;
    return {};
  }
  audio_engine::ConnectionQuality connection_quality_level() const override { return quality; }
};

TEST_F(DispatcherTest, AudioCommandsAnswerFromTheEngine) {
  auto engine = std::make_shared<FakeEngine>();
  ASSERT_TRUE(register_audio_commands(*registry_, engine).ok());

  EXPECT_EQ(invoke(dispatcher_, "capture_meter", "{}").reply->answer(),
            (Answer{true, R"({"active":false,"dbfs":-100.0})"}));
  engine->level = {-23.01f, true};
  EXPECT_EQ(invoke(dispatcher_, "capture_meter", "{}").reply->answer(),
            (Answer{true, R"({"active":true,"dbfs":-23.01})"}));

  EXPECT_EQ(invoke(dispatcher_, "connection_quality", "{}").reply->answer(), (Answer{true, "1"}));
  engine->quality = 3;
  EXPECT_EQ(invoke(dispatcher_, "connection_quality", "{}").reply->answer(), (Answer{true, "3"}));

  EXPECT_EQ(invoke(dispatcher_, "microphone_test", R"({"enabled": true})").reply->answer(),
            (Answer{true, "null"}));
  EXPECT_EQ(engine->monitor, true);
  engine->refuse_monitor = true;
  EXPECT_EQ(invoke(dispatcher_, "microphone_test", R"({"enabled": false})").reply->answer(),
            (Answer{false, "audio_device_unavailable"}));
}

}  // namespace
}  // namespace nubrel::app
