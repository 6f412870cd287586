// The radio's commands through the dispatcher and its refresh through the radio poller, over a
// `Native` signed in to the local service.
#include "app/radio_wiring.h"

#include <gtest/gtest.h>

#include "app/background_tasks.h"
#include "app/dispatcher.h"
#include "app/testing/fake_engine.h"
#include "app/testing/recording_app.h"
#include "app/testing/recording_reply.h"
#include "base/testing/run_task.h"
#include "service/api_request.h"
#include "service/testing/account_fixture.h"
#include "settings/testing/saved_in_memory.h"

namespace nubrel::app {
namespace {

using testing::Answer;

class RadioCommands : public nubrel::service::testing::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    if (IsSkipped()) return;
    settings::Preferences prefs = settings::default_preferences();
    prefs.organization = *parse_uuid(nubrel::service::testing::kOrganization);
    native_ = std::make_shared<Native>(NativeParts{app_, make_state(open_session()),
                                                   testing::building(std::make_shared<testing::FakeEngine>()),
                                                   std::make_shared<radio::RadioRuntime>(1.0f), prefs, {}});
    services_->blocking = runtime_.blocking_executor();
    services_->refresh_organizations = [](std::shared_ptr<Native>) -> Task<Status> { co_return Status{}; };
    services_->api_request = [](std::shared_ptr<Native> native, std::string method, std::string path,
                                std::optional<Json> body) -> Task<Result<Json>> {
      co_return co_await nubrel::service::api_request(*native->service, method, path, body);
    };
    services_->write_preferences = [](Native& native, const settings::PreferencesEdit& edit) {
      return settings::testing::save_in_memory(native.prefs, edit, {});
    };
    wiring_.fill_services(*services_);
    wiring_.attach(native_, services_);
    auto registry = std::make_shared<CommandRegistry>();
    ASSERT_TRUE(wiring_.register_commands(*registry).ok());
    dispatcher_.emplace(registry, [this] { return runtime_.task_executor(); });
  }

  std::optional<Answer> call(const char* name, const Json& args = Json::object()) {
    auto reply = std::make_shared<testing::RecordingReply>();
    EXPECT_TRUE(dispatcher_->invoke_handler({name, args.dump(), "main", reply}));
    return reply->wait(std::chrono::seconds(30));
  }

  std::shared_ptr<testing::RecordingApp> app_ = std::make_shared<testing::RecordingApp>();
  std::shared_ptr<AppServices> services_ = std::make_shared<AppServices>();
  RadioWiring wiring_{runtime_, [](std::function<void()>) {}};
  std::shared_ptr<Native> native_;
  std::optional<Dispatcher> dispatcher_;
};

TEST_F(RadioCommands, AnswerThroughTheDispatcher) {
  auto operators = call("radio_regisseurs");
  ASSERT_TRUE(operators && operators->ok) << (operators ? operators->text : "no answer");
  EXPECT_EQ(parse_json_text(operators->text)->at(0).at("is_me"), true);
  EXPECT_EQ(call("radio_library"), (Answer{true, R"({"media":[],"playlists":[]})"}));
  EXPECT_EQ(call("radio_broadcast_volume", {{"volume", 1.5}}), (Answer{true, "null"}));
  EXPECT_EQ(native_->radio_runtime->broadcast_volume.load(), 1.5f);
  EXPECT_EQ(native_->prefs.copy().radio_broadcast_volume, 1.5f);
  auto refused = call("radio_seek", {{"positionMs", 1.5}});
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->ok);
  EXPECT_NE(refused->text.find("positionMs"), std::string::npos) << refused->text;
  EXPECT_EQ(call("radio_pause"), (Answer{false, "radio_not_playing"}));
}

// The poller refreshes an active transport without a runner; the stopped station takes it off.
TEST_F(RadioCommands, ThePollerRefreshesThroughTheWiring) {
  native_->radio_runtime->record_transport(random_uuid(), 4, 0);
  nubrel::testing::run_task(runtime_, [](std::shared_ptr<Native> native, Services services) -> Task<bool> {
    co_await radio_poll_cycle(std::move(native), std::move(services));
    co_return true;
  }(native_, services_));
  EXPECT_FALSE(native_->radio_runtime->active);
  ASSERT_EQ(app_->events_named("radio-state").size(), 1u);
  EXPECT_EQ(parse_json_text(app_->events_named("radio-state")[0].payload)->at("playback_state"), "STOPPED");
}

}  // namespace
}  // namespace nubrel::app
