#include "app/background_tasks.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include "app/testing/native_fixture.h"
#include "base/runtime.h"
#include "base/task_handle.h"
#include "base/timeout.h"

namespace nubrel::app {
namespace {

// A runner that is alive for the whole test.
Task<void> waits_an_hour() { co_await sleep_for(std::chrono::hours(1)); }

using testing::network;
using testing::NativeFixture;
using std::chrono::milliseconds;
using std::chrono::seconds;

const service::Session kSession{"access", "refresh", std::nullopt};

std::vector<std::string> payloads(const std::vector<RecordingEventSink::Event>& events) {
  std::vector<std::string> texts;
  for (const auto& event : events) texts.push_back(event.payload);
  return texts;
}

settings::Preferences with_organization() {
  auto prefs = settings::default_preferences();
  prefs.organization = network(500);
  return prefs;
}

TEST(ControlState, FailureCodesMapToOfflineOrDegraded) {
  for (auto [code, state] : {std::pair{"client_access_required", "OFFLINE"}, {"subscription_required", "OFFLINE"},
                             {"session_expired", "OFFLINE"}, {"permission_denied", "DEGRADED"},
                             {"request_failed", "DEGRADED"}, {"Session_expired", "DEGRADED"}}) {
    EXPECT_EQ(control_state_after_failure(error(code)), state) << code;
  }
}

// Each refresh moves the injected clock to its offset from the start-up device selection.
struct Cycle {
  milliseconds at;
  std::optional<const char*> failure;
  const char* state;
  int disconnects_after;
};

TEST(ControlStateWatcher, VoiceIsLeftOnlyPastTheOfflineLimitOrOnAnExpiredSession) {
  const Cycle cycles[] = {
      {seconds(899), "request_failed", "DEGRADED", 0},
      {seconds(900), "request_failed", "DEGRADED", 0},
      {seconds(900) + milliseconds(1), "api_unavailable", "DEGRADED", 1},
      {seconds(1000), "permission_denied", "DEGRADED", 2},
      {seconds(1001), std::nullopt, "CONNECTED", 2},
      {seconds(1003), "session_expired", "OFFLINE", 3},
      {seconds(1005), "subscription_required", "OFFLINE", 3},
  };
  NativeFixture fixture(with_organization(), kSession);
  auto start = std::chrono::steady_clock::time_point{} + seconds(5000);
  auto now = start;
  fixture.services->now = [&now] { return now; };
  std::size_t calls = 0;
  std::vector<int> disconnects_seen;
  std::vector<bool> rights_cleared;
  fixture.services->refresh_organizations = [&](std::shared_ptr<Native>) -> Task<Status> {
    if (calls > 0) {
      disconnects_seen.push_back(fixture.engine->disconnects);
      rights_cleared.push_back(fixture.native->account.voice_permissions.copy().empty());
    }
    if (calls == std::size(cycles)) {
      fixture.io.stop();
      co_await sleep_for(std::chrono::hours(1));
    }
    const auto& cycle = cycles[calls++];
    now = start + cycle.at;
    fixture.native->account.voice_permissions.with([](auto& map) { map[network(1)] = service::VoicePermission{true, true}; });
    if (cycle.failure) co_return error(*cycle.failure);
    co_return Status{};
  };
  fixture.spawn(control_state_watcher(fixture.native, fixture.services, "TestMic", std::nullopt));
  fixture.io.run();

  EXPECT_EQ(fixture.engine->device_selections, 1);
  EXPECT_EQ(fixture.engine->selected_input, "TestMic");
  auto events = fixture.app->events_named("control-state");
  ASSERT_EQ(events.size(), std::size(cycles));
  for (std::size_t i = 0; i < std::size(cycles); ++i) {
    EXPECT_EQ(events[i].payload, std::string("\"") + cycles[i].state + "\"") << i;
    EXPECT_EQ(disconnects_seen[i], cycles[i].disconnects_after) << i;
    int before = i == 0 ? 0 : cycles[i - 1].disconnects_after;
    EXPECT_EQ(rights_cleared[i], cycles[i].disconnects_after > before) << i;
  }
}

TEST(ControlStateWatcher, SignedOutNothingIsRefreshedOrEmitted) {
  // Declared before the fixture: its end runs the tasks once more, and they still count.
  int refreshes = 0;
  int clock_reads = 0;
  int periods = 0;
  const auto start = std::chrono::steady_clock::now();
  NativeFixture fixture;
  fixture.services->refresh_organizations = [&](std::shared_ptr<Native>) -> Task<Status> {
    ++refreshes;
    co_return error("session_required");
  };
  fixture.services->now = [&] { return start + std::chrono::hours(++clock_reads); };
  fixture.spawn(control_state_watcher(fixture.native, fixture.services, std::nullopt, std::nullopt));
  // Beside it, a task of the same period lets the watcher go through many cycles.
  fixture.spawn([](int& count) -> Task<void> {
    for (;;) {
      co_await sleep_for(milliseconds(1));
      ++count;
    }
  }(periods));
  ASSERT_TRUE(fixture.run_until([&] { return periods >= 20; }));
  EXPECT_EQ(refreshes, 0);
  EXPECT_TRUE(fixture.app->events().empty());
  EXPECT_EQ(fixture.engine->disconnects, 0);
}

TEST(PttStateForwarder, ALagBecomesThePresentStateThenTheHeldItemsFollow) {
  NativeFixture fixture;
  auto task = ptt_state_forwarder(fixture.native);
  for (int i = 1; i <= 70; ++i) fixture.engine->transmit->send(i == 35 ? audio_engine::TransmitState{} : network(i));
  fixture.engine->current = network(70);
  fixture.spawn(std::move(task));
  ASSERT_TRUE(fixture.run_until([&] { return fixture.app->events().size() >= 65; }));

  auto events = payloads(fixture.app->events_named("ptt-state"));
  ASSERT_EQ(events.size(), 65u);
  EXPECT_EQ(events.front(), "\"" + uuid_text(network(70)) + "\"");
  EXPECT_EQ(events[1], "\"" + uuid_text(network(7)) + "\"");
  EXPECT_EQ(events[35 - 6], "null");
  EXPECT_EQ(events.back(), "\"" + uuid_text(network(70)) + "\"");
}

TEST(PttStateForwarder, EndsWhenTheChannelCloses) {
  NativeFixture fixture;
  bool ended = false;
  boost::asio::co_spawn(fixture.io, ptt_state_forwarder(fixture.native), [&](std::exception_ptr) { ended = true; });
  fixture.engine->transmit->send(network(3));
  fixture.engine->transmit.reset();
  ASSERT_TRUE(fixture.run_until([&] { return ended; }));
  EXPECT_EQ(payloads(fixture.app->events()), (std::vector<std::string>{"\"" + uuid_text(network(3)) + "\""}));
}

TEST(VoiceStateForwarder, DisconnectedExactlyDropsRightsAndLatchAndSpeakersAreReplaced) {
  NativeFixture fixture;
  fixture.native->account.voice_permissions.replace({{network(1), {true, true}}, {network(2), {true, false}}});
  fixture.native->ptt.latch.replace(ptt::PttLatch{"screen", network(1)});
  auto task = voice_state_forwarder(fixture.native);
  fixture.engine->voice->send(settings::VoiceState{network(1), "CONNECTED", {"Ana"}});
  fixture.engine->voice->send(settings::VoiceState{network(2), "disconnected", {}});
  fixture.engine->voice->send(settings::VoiceState{network(1), "DISCONNECTED", {}});
  fixture.spawn(std::move(task));
  ASSERT_TRUE(fixture.run_until([&] { return fixture.app->events().size() >= 3; }));

  EXPECT_EQ(fixture.native->account.voice_permissions.copy(), (std::map<Uuid, service::VoicePermission>{{network(2), {true, false}}}));
  EXPECT_EQ(fixture.native->ptt.latch.copy(), ptt::PttLatch{});
  auto speakers = fixture.native->account.speakers.copy();
  EXPECT_EQ(speakers[uuid_text(network(1))], std::vector<std::string>{});
  EXPECT_EQ(fixture.app->events_named("voice-state").front().payload,
            R"({"network_id":")" + uuid_text(network(1)) + R"(","state":"CONNECTED","speakers":["Ana"]})");
}

TEST(VoiceStateForwarder, ANetworkWhoseRoomIsUpAgainKeepsItsRights) {
  NativeFixture fixture;
  fixture.native->account.voice_permissions.replace({{network(1), {true, true}}, {network(2), {true, true}}});
  fixture.engine->live_rooms = {network(1)};
  auto task = voice_state_forwarder(fixture.native);
  fixture.engine->voice->send(settings::VoiceState{network(1), "DISCONNECTED", {}});
  fixture.engine->voice->send(settings::VoiceState{network(2), "DISCONNECTED", {}});
  fixture.spawn(std::move(task));
  ASSERT_TRUE(fixture.run_until([&] { return fixture.app->events().size() >= 2; }));

  EXPECT_EQ(fixture.native->account.voice_permissions.copy(), (std::map<Uuid, service::VoicePermission>{{network(1), {true, true}}}));
}

TEST(VoiceStateForwarder, LostItemsAreSkipped) {
  NativeFixture fixture;
  fixture.native->ptt.latch.replace(ptt::PttLatch{"screen", network(2)});
  auto task = voice_state_forwarder(fixture.native);
  fixture.engine->voice->send(settings::VoiceState{network(2), "DISCONNECTED", {}});
  for (int i = 0; i < 65; ++i) fixture.engine->voice->send(settings::VoiceState{network(1), "CONNECTED", {std::to_string(i)}});
  fixture.spawn(std::move(task));
  ASSERT_TRUE(fixture.run_until([&] { return fixture.app->events().size() >= 64; }));
  fixture.io.poll();
  EXPECT_EQ(fixture.app->events().size(), 64u);
  EXPECT_EQ(fixture.native->ptt.latch.copy(), (ptt::PttLatch{"screen", network(2)}));
  EXPECT_EQ(fixture.native->account.speakers.copy()[uuid_text(network(1))], std::vector<std::string>{"64"});
}

TEST(UpdateChecker, AnyFlatpakIdEvenEmptySkipsTheCheck) {
  struct Case {
    const char* flatpak_id;
    Result<std::optional<std::string>> found;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {nullptr, std::optional<std::string>("0.6.0"), {"\"0.6.0\""}},
      {nullptr, std::optional<std::string>(), {}},
      {nullptr, error("updater_not_configured"), {}},
      {"", std::optional<std::string>("0.6.0"), {}},
      {"com.nubrel.app", std::optional<std::string>("0.6.0"), {}},
  };
  for (const auto& c : cases) {
    NativeFixture fixture;
    int checks = 0;
    fixture.services->check_for_update = [&]() -> Task<Result<std::optional<std::string>>> {
      ++checks;
      co_return c.found;
    };
    if (c.flatpak_id) {
      setenv("FLATPAK_ID", c.flatpak_id, 1);
    } else {
      unsetenv("FLATPAK_ID");
    }
    fixture.run(update_check_cycle(fixture.native, fixture.services));
    unsetenv("FLATPAK_ID");
    EXPECT_EQ(checks, c.flatpak_id ? 0 : 1);
    EXPECT_EQ(payloads(fixture.app->events_named("update-available")), c.events);
  }
}

TEST(RadioPoller, RefreshesOnlyWhileActiveAndNoRunnerRuns) {
  struct Case {
    bool active;
    bool running;
    int refreshes;
  };
  // Outside the fixture's loop, which would otherwise wait for the runner.
  Runtime runners(1, 1);
  for (const auto& c : {Case{false, false, 0}, Case{true, true, 0}, Case{true, false, 1}, Case{false, true, 0}}) {
    NativeFixture fixture;
    fixture.radio->active = c.active;
    if (c.running) fixture.radio->put_runner(TaskHandle::spawn(runners.task_executor(), waits_an_hour()));
    int refreshes = 0;
    fixture.services->refresh_radio_state = [&](std::shared_ptr<Native>) -> Task<void> {
      ++refreshes;
      co_return;
    };
    fixture.run(radio_poll_cycle(fixture.native, fixture.services));
    EXPECT_EQ(refreshes, c.refreshes) << c.active << c.running;
  }
}

TEST(RadioPoller, KeepsPollingEveryPeriod) {
  NativeFixture fixture;
  fixture.radio->active = true;
  int refreshes = 0;
  fixture.services->refresh_radio_state = [&](std::shared_ptr<Native>) -> Task<void> {
    ++refreshes;
    co_return;
  };
  fixture.spawn(radio_state_poller(fixture.native, fixture.services));
  ASSERT_TRUE(fixture.run_until([&] { return refreshes >= 3; }));
}

}  // namespace
}  // namespace nubrel::app
