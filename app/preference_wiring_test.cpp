// "save_preferences" through the dispatcher, with the real organisation refresh against the local
// service and a blocking pool of one thread.
#include "app/preference_wiring.h"

#include <gtest/gtest.h>

#include <future>
#include <utility>

#include "app/dispatcher.h"
#include "app/testing/fake_engine.h"
#include "app/testing/recording_app.h"
#include "app/testing/recording_reply.h"
#include "service/organizations.h"
#include "service/testing/account_fixture.h"
#include "settings/preferences_store.h"

namespace nubrel::app {
namespace {

using testing::Answer;

class SavePreferences : public nubrel::service::testing::AccountTest {
 protected:
  // The client signed in with an access token that is already due for a refresh.
  void start(std::optional<int> expires_in) {
    service_ = make_state(open_session(expires_in));
    engine_ = std::make_shared<testing::FakeEngine>();
    native_ = std::make_shared<Native>(NativeParts{std::make_shared<testing::RecordingApp>(), service_,
                                                   testing::building(engine_),
                                                   std::make_shared<radio::RadioRuntime>(1.0f), settings::default_preferences(), {}});
    account_ = std::make_unique<service::AccountState>(service::AccountState{
        *service_, native_->prefs, native_->account, latch, transmit,
        voice, radio, *native_->app});
    auto services = std::make_shared<AppServices>();
    services->blocking = runtime_.blocking_executor();
    services->spawn = [this](std::string name, Task<void> task) { runtime_.spawn(std::move(name), std::move(task)); };
    services->refresh_organizations = [this](std::shared_ptr<Native>) { return refresh_organizations(*account_); };
    auto registry = std::make_shared<CommandRegistry>();
    ASSERT_TRUE(register_preference_commands(*registry, native_, services).ok());
    dispatcher_.emplace(registry, [this] { return runtime_.task_executor(); });
  }

  std::shared_ptr<testing::RecordingReply> send(const settings::Preferences& value) {
    auto reply = std::make_shared<testing::RecordingReply>();
    const Json args = {{"value", preferences_to_json_value(value)}};
    EXPECT_TRUE(dispatcher_->invoke_handler({"save_preferences", args.dump(), "main", reply}));
    return reply;
  }

  std::optional<Answer> save(const settings::Preferences& value) {
    return send(value)->wait(std::chrono::seconds(30));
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

// Each save is queued as its call arrives: two calls end on the second record whichever of their
// pool threads and tasks runs first.
TEST_F(SavePreferences, SavesKeepTheOrderOfTheirCalls) {
  start(std::nullopt);
  settings::Preferences first = chosen();
  first.language = "de";
  const settings::Preferences second = chosen();
  auto first_reply = send(first);
  auto second_reply = send(second);
  // A write made now carries every save queued by then.
  ASSERT_TRUE(settings::write_preferences(native_->prefs, {}).ok());
  EXPECT_EQ(native_->prefs.copy(), second);

  EXPECT_EQ(first_reply->wait(std::chrono::seconds(30)), (Answer{true, "null"}));
  EXPECT_EQ(second_reply->wait(std::chrono::seconds(30)), (Answer{true, "null"}));
  EXPECT_EQ(native_->prefs.copy(), second);
  EXPECT_EQ(saved_preferences(), second);
}

TEST_F(SavePreferences, ThePreferencesAnswerIsTheRecordAsItsWriterWritesIt) {
  start(std::nullopt);
  native_->prefs.with([](settings::Preferences& prefs) {
    prefs.dsp.voice_activation_threshold_db = -42.1f;
    prefs.participant_volumes["2f1c4e0a-9b7d-4c1e-8f3a-5d6b7c8d9e0f"] = 0.1f;
  });
  auto reply = std::make_shared<testing::RecordingReply>();
  EXPECT_TRUE(dispatcher_->invoke_handler({"preferences", "{}", "main", reply}));
  std::string expected;
  preferences_to_json_text(native_->prefs.copy(), Layout::compact, expected);
  EXPECT_EQ(reply->wait(std::chrono::seconds(30)), (Answer{true, expected}));
  EXPECT_NE(expected.find("\"voice_activation_threshold_db\":-42.1,"), std::string::npos) << expected;
}

TEST_F(SavePreferences, AVolumeStepLeavesTheCallingThreadAtOnceAndAnswersOnceWritten) {
  start(std::nullopt);
  std::promise<void> release;
  std::promise<void> writing;
  settings::PreferencesEdit held;
  held.change = [&, first = true](settings::Preferences&) mutable {
    if (!std::exchange(first, false)) return;
    writing.set_value();
    release.get_future().wait();
  };
  auto write_in_flight = std::async(std::launch::async, [&] { return settings::write_preferences(native_->prefs, held); });
  writing.get_future().wait();

  const char kParticipant[] = "2f1c4e0a-9b7d-4c1e-8f3a-5d6b7c8d9e0f";
  auto reply = std::make_shared<testing::RecordingReply>();
  const Json args = {{"participantId", kParticipant}, {"gain", 0.5}};
  auto handed = std::async(std::launch::async, [&] {
    return dispatcher_->invoke_handler({"set_participant_volume", args.dump(), "main", reply});
  });
  bool returned = handed.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  release.set_value();
  ASSERT_TRUE(returned) << "the call waited for the write in flight";
  EXPECT_TRUE(handed.get());
  EXPECT_TRUE(write_in_flight.get().ok());
  EXPECT_EQ(reply->wait(std::chrono::seconds(30)), (Answer{true, "null"}));
  EXPECT_EQ(native_->prefs.copy().participant_volumes.at(kParticipant), 0.5f);
  EXPECT_EQ(saved_preferences().value().participant_volumes.at(kParticipant), 0.5f);
}

}  // namespace
}  // namespace nubrel::app
