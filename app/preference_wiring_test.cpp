// "save_preferences" through the dispatcher, with the real organisation refresh against the local
// service and a blocking pool of one thread.
#include "app/preference_wiring.h"

#include <gtest/gtest.h>

#include "app/dispatcher.h"
#include "app/testing/fake_engine.h"
#include "app/testing/recording_app.h"
#include "app/testing/recording_reply.h"
#include "service/organizations.h"
#include "service/testing/account_fixture.h"

namespace nubrel::app {
namespace {

using testing::Answer;

class SavePreferences : public nubrel::service::testing::AccountTest {
 protected:
  // The client signed in with an access token that is already due for a refresh.
  void start(std::optional<int> expires_in) {
    service_ = make_state(open_session(expires_in));
    engine_ = std::make_shared<testing::FakeEngine>();
    native_ = std::make_shared<Native>(NativeParts{std::make_shared<testing::RecordingApp>(), service_, engine_,
                                                   std::make_shared<radio::RadioRuntime>(1.0f), settings::default_preferences(), {}});
    account_ = std::make_unique<service::AccountState>(service::AccountState{
        *service_, native_->prefs, native_->refresh_lock, native_->organization_name, native_->user_name,
        native_->voice_permissions, native_->joined_networks, native_->networks, native_->speakers, latch, transmit,
        voice, radio, *native_->app});
    auto services = std::make_shared<AppServices>();
    services->blocking = runtime_.blocking_executor();
    services->spawn = [this](std::string name, Task<void> task) { runtime_.spawn(std::move(name), std::move(task)); };
    services->refresh_organizations = [this](std::shared_ptr<Native>) { return refresh_organizations(*account_); };
    auto registry = std::make_shared<CommandRegistry>();
    ASSERT_TRUE(register_preference_commands(*registry, native_, services).ok());
    dispatcher_.emplace(registry, [this] { return runtime_.task_executor(); });
  }

  std::optional<Answer> save(const settings::Preferences& value) {
    auto reply = std::make_shared<testing::RecordingReply>();
    const Json args = {{"value", preferences_to_json_value(value)}};
    EXPECT_TRUE(dispatcher_->invoke_handler({"save_preferences", args.dump(), "main", reply}));
    return reply->wait(std::chrono::seconds(30));
  }

  settings::Preferences chosen() const {
    settings::Preferences value = settings::default_preferences();
    value.organization = *parse_uuid(nubrel::service::testing::kOrganization);
    value.language = "fr";
    return value;
  }

  std::shared_ptr<service::ServiceState> service_;
  std::shared_ptr<testing::FakeEngine> engine_;
  std::shared_ptr<Native> native_;
  std::unique_ptr<service::AccountState> account_;
  std::optional<Dispatcher> dispatcher_;
};

TEST_F(SavePreferences, CompletesWhileItsRefreshRenewsAnExpiredTokenOnTheOnePoolThread) {
  start(/*expires_in=*/0);
  EXPECT_EQ(save(chosen()), (Answer{true, "null"}));
  EXPECT_EQ(requests_to("/api/v1/auth/session/refresh").size(), 1u);
  EXPECT_EQ(voice.connected().size(), 1u) << "the refresh reached the reconcile";
  EXPECT_EQ(saved_preferences(), chosen());
}

// The refresh's failures reach the page as the control state and the voice events, never as the
// answer of a save that was stored; and the mixer follows the stored record without the service.
TEST_F(SavePreferences, AStoredRecordIsASuccessWhateverTheRefreshAndTheMixerFollowsItAtOnce) {
  start(std::nullopt);
  settings::Preferences value = chosen();
  value.network_settings["alpha"].muted = true;
  value.network_settings["alpha"].gain = 0.25f;
  const Json failures[] = {{{"status", 503}, {"body", {{"code", "maintenance_in_progress"}}}}, {{"mode", "close"}}};
  for (const Json& failure : failures) {
    SCOPED_TRACE(failure.dump());
    Json order = failure;
    order["path"] = "/api/v1/me/organizations";
    order["times"] = 1;
    fault(order);
    EXPECT_EQ(save(value), (Answer{true, "null"}));
    EXPECT_EQ(native_->prefs.copy(), value);
    EXPECT_EQ(saved_preferences(), value);
    std::lock_guard lock(engine_->network_settings_lock);
    ASSERT_FALSE(engine_->network_settings.empty());
    EXPECT_EQ(engine_->network_settings.back(), value.network_settings);
  }
}

}  // namespace
}  // namespace nubrel::app
