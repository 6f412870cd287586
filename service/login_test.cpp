#include "service/login.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "service/api_request.h"
#include "service/pkce.h"
#include "service/session_store.h"
#include "service/testing/service_fixture.h"

namespace nubrel::service {
namespace {

using boost::asio::awaitable;
using nubrel::service::testing::ServiceFixture;

// What the account did to the rest of the client, in order.
class Journal {
 public:
  void add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  std::vector<std::string> entries() {
    std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> entries_;
};

class Login : public ServiceFixture {
 protected:
  AccountHooks hooks(Status browser = {}, Status overlay = {}) {
    AccountHooks hooks;
    hooks.open_url = [this, browser](std::string url) -> awaitable<Status> {
      journal_.add("browser " + url);
      co_return browser;
    };
    hooks.disconnect_voice = [this]() -> awaitable<void> {
      journal_.add("disconnect voice");
      co_return;
    };
    hooks.hide_overlay = [this, overlay]() -> awaitable<Status> {
      journal_.add("hide overlay");
      co_return overlay;
    };
    hooks.clear_voice_permissions = [this] { journal_.add("clear voice permissions"); };
    return hooks;
  }

  Timing fast_polls(std::chrono::milliseconds period = std::chrono::milliseconds(20)) {
    Timing timing;
    timing.login_poll_period = period;
    return timing;
  }

  std::optional<std::string> stored() { return store_.secret(kSessionEntry); }

  std::set<std::string> pending_sign_ins() {
    std::set<std::string> states;
    for (const auto& entry : control("GET", "/control/auth/pending")) states.insert(entry.value("state", ""));
    return states;
  }

  // The state of a sign-in that reached the service after `earlier`, or "" when none did.
  std::string new_sign_in(const std::set<std::string>& earlier) {
    for (int tries = 0; tries < 500; ++tries) {
      for (const auto& state : pending_sign_ins()) {
        if (!earlier.contains(state)) return state;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }

  // Waits until the sign-in has asked for its end at least `count` times.
  bool exchanges_reach(std::size_t count) {
    for (int tries = 0; tries < 500; ++tries) {
      if (requests_to("/api/v1/auth/exchange").size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  Journal journal_;
};

TEST_F(Login, SignsInThroughTheBrowserAndTheServiceChecksTheProof) {
  const auto earlier = pending_sign_ins();
  auto state = make_state(std::nullopt, hooks(), fast_polls());
  std::promise<Result<Json>> result;
  runtime_.spawn("login", nubrel::platform::http::testing::deliver(login(*state), &result));

  const std::string ours = new_sign_in(earlier);
  ASSERT_FALSE(ours.empty()) << "no sign-in reached the service";
  control("POST", "/control/auth/approve", Json{{"state", ours}, {"user_id", testing::kAlice}});

  auto outcome = result.get_future().get();
  ASSERT_TRUE(outcome.ok()) << outcome.error().text();
  EXPECT_TRUE(outcome->is_null());
  EXPECT_EQ(state->session_generation.load(), 1u);

  const Json start = requests_to("/api/v1/auth/discord/start");
  const Json exchanges = requests_to("/api/v1/auth/exchange");
  ASSERT_EQ(start.size(), 1u);
  ASSERT_FALSE(exchanges.empty());
  EXPECT_EQ(start[0]["body"]["client"], "desktop");
  EXPECT_FALSE(start[0]["headers"].contains("Authorization"));
  const std::string verifier = exchanges.back()["body"].value("verifier", "");
  EXPECT_EQ(verifier.size(), 43u);
  EXPECT_EQ(start[0]["body"]["challenge"], pkce_challenge(verifier));
  EXPECT_EQ(exchanges.back()["body"]["state"], ours);
  const auto entries = journal_.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].rfind("browser https://", 0), 0u) << entries[0];

  ASSERT_TRUE(stored());
  auto session = read_session(*stored());
  ASSERT_TRUE(session.ok());
  EXPECT_TRUE(run(api_request(*state, "GET", "/api/v1/me", std::nullopt)).ok()) << "the new session works";
}

TEST_F(Login, GivesUpAfterExactly145ExchangePolls) {
  auto state = make_state(std::nullopt, hooks(), fast_polls(std::chrono::milliseconds(1)));
  auto outcome = run(login(*state));
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), "auth_timeout");
  EXPECT_EQ(requests_to("/api/v1/auth/exchange").size(), 145u);
  EXPECT_FALSE(stored());
}

TEST_F(Login, FailuresBeforeTheSessionChangeNothing) {
  struct Case {
    const char* name;
    std::vector<Json> faults;
    Status browser;
    const char* code;
    std::size_t browser_opened;
    std::size_t exchanges;
  };
  const std::vector<Case> cases = {
      {"start refused", {{{"path", "/api/v1/auth/discord/start"}, {"status", 503}}}, {}, "auth_unavailable", 0, 0},
      {"start dropped", {{{"path", "/api/v1/auth/discord/start"}, {"mode", "close"}}}, {}, "api_unavailable", 0, 0},
      {"start not JSON", {{{"path", "/api/v1/auth/discord/start"}, {"status", 200}, {"body_text", "<html>"}}}, {},
       "invalid_response", 0, 0},
      {"authorize_url a number",
       {{{"path", "/api/v1/auth/discord/start"}, {"status", 200}, {"body", {{"authorize_url", 5}}}}}, {},
       "invalid_response", 0, 0},
      {"authorize_url not https",
       {{{"path", "/api/v1/auth/discord/start"}, {"status", 200}, {"body", {{"authorize_url", "file:///etc/passwd"}}}}},
       {}, "invalid_response", 0, 0},
      {"exchange answers 500", {{{"path", "/api/v1/auth/exchange"}, {"status", 500}}}, {}, "auth_failed", 1, 1},
      {"exchange dropped", {{{"path", "/api/v1/auth/exchange"}, {"mode", "close"}}}, {}, "api_unavailable", 1, 1},
      {"exchange without refresh token",
       {{{"path", "/api/v1/auth/exchange"}, {"status", 200}, {"body", {{"access_token", "a"}}}}}, {},
       "invalid_response", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before_exchanges = requests_to("/api/v1/auth/exchange").size();
    const auto before_journal = journal_.entries().size();
    for (const auto& order : c.faults) fault(order);
    const Session previous{"old-access", "old-refresh", std::nullopt};
    auto state = make_state(previous, hooks(c.browser), fast_polls());

    auto outcome = run(login(*state));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), c.code);
    EXPECT_EQ(journal_.entries().size() - before_journal, c.browser_opened);
    EXPECT_EQ(requests_to("/api/v1/auth/exchange").size() - before_exchanges, c.exchanges);
    EXPECT_EQ(state->session_generation.load(), 0u);
    auto held = state->session.try_lock();
    ASSERT_TRUE(held);
    EXPECT_EQ(**held, previous);
    EXPECT_FALSE(stored());
    control("DELETE", "/control/faults");
  }
}

TEST_F(Login, WithoutABrowserShowsTheAddressAndWaitsForTheApproval) {
  struct Case {
    const char* name;
    bool has_opener;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"opener refuses", true, "Failed to launch system browser: url_not_allowed\n"},
      {"no opener at all", false, "Failed to launch system browser: browser_unavailable\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AccountHooks account = hooks(error(errc::url_not_allowed));
    if (!c.has_opener) account.open_url = nullptr;
    account.show_sign_in_address = [this](const std::string& url) { journal_.add("shown " + url); };
    auto state = make_state(std::nullopt, account, fast_polls());
    const auto earlier = pending_sign_ins();
    const auto before_journal = journal_.entries().size();

    ::testing::internal::CaptureStderr();
    std::promise<Result<Json>> result;
    runtime_.spawn("login", nubrel::platform::http::testing::deliver(login(*state), &result));
    const std::string ours = new_sign_in(earlier);
    ASSERT_FALSE(ours.empty()) << "no sign-in reached the service";
    ASSERT_TRUE(exchanges_reach(1)) << "the sign-in stopped waiting";
    control("POST", "/control/auth/approve", Json{{"state", ours}, {"user_id", testing::kAlice}});
    auto outcome = result.get_future().get();
    const std::string told = ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(outcome.ok()) << outcome.error().text();
    EXPECT_NE(told.find(c.line), std::string::npos) << told;
    auto entries = journal_.entries();
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(before_journal));
    std::erase_if(entries, [](const std::string& entry) { return entry.starts_with("browser "); });
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].rfind("shown https://", 0), 0u) << entries[0];
    EXPECT_NE(entries[0].find(ours), std::string::npos) << "the address names this sign-in";
    EXPECT_EQ(state->session_generation.load(), 1u);
  }
}

TEST_F(Login, ACancelOrANewerSignInEndsTheOneWaiting) {
  auto state = make_state(std::nullopt, hooks(), fast_polls());
  for (const bool by_newer_sign_in : {false, true}) {
    SCOPED_TRACE(by_newer_sign_in ? "a newer sign-in" : "a cancel");
    std::promise<Result<Json>> waiting;
    runtime_.spawn("login", nubrel::platform::http::testing::deliver(login(*state), &waiting));
    ASSERT_TRUE(exchanges_reach(requests_to("/api/v1/auth/exchange").size() + 1));
    std::promise<Result<Json>> newer;
    if (by_newer_sign_in) {
      runtime_.spawn("login", nubrel::platform::http::testing::deliver(login(*state), &newer));
    } else {
      cancel_login(*state);
    }
    auto ended = waiting.get_future();
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(ended.get().error(), errc::auth_cancelled);
    if (by_newer_sign_in) {
      cancel_login(*state);
      EXPECT_EQ(newer.get_future().get().error(), errc::auth_cancelled);
    }
  }
  EXPECT_EQ(state->session_generation.load(), 0u);
  EXPECT_FALSE(stored());
}

TEST_F(Login, StartAnswerStateIsSentBackAsItWas) {
  for (const Json& sign_in_state : {Json(nullptr), Json(7), Json{{"nested", {1, 2}}}}) {
    SCOPED_TRACE(sign_in_state.dump());
    Json start = {{"authorize_url", "https://127.0.0.1/authorize"}};
    if (!sign_in_state.is_null()) start["state"] = sign_in_state;
    fault({{"path", "/api/v1/auth/discord/start"}, {"status", 200}, {"body", start}, {"times", 1}});
    fault({{"path", "/api/v1/auth/exchange"}, {"status", 500}, {"times", 1}});
    auto state = make_state(std::nullopt, hooks(), fast_polls());
    EXPECT_EQ(run(login(*state)).error(), "auth_failed");
    EXPECT_EQ(requests_to("/api/v1/auth/exchange").back()["body"]["state"], sign_in_state);
  }
}

TEST_F(Login, WithoutAKeyringTheSessionServesThisRunAndThatIsSaidOnce) {
  for (bool keyring_refuses_writes : {false, true}) {
    SCOPED_TRACE(keyring_refuses_writes ? "a keyring that refuses writes" : "no keyring");
    fault({{"path", "/api/v1/auth/exchange"}, {"status", 200}, {"body", {{"access_token", "a"}, {"refresh_token", "r"}}}});
    store_.set_available(keyring_refuses_writes);
    store_.refuse_writes(keyring_refuses_writes);
    int told_page = 0;
    AccountHooks account = hooks();
    account.session_not_kept = [&] { ++told_page; };
    auto state = make_state(std::nullopt, account, fast_polls());

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(run(login(*state)).ok());
    ASSERT_TRUE(run(login(*state)).ok());
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(told, "No Secret Service keyring can keep the session: signed in for this run only.\n");
    EXPECT_EQ(told_page, 1);
    EXPECT_EQ((**state->session.try_lock())->access_token, "a");

    EXPECT_TRUE(run(logout(*state)).ok()) << "nothing waits in a store to be deleted";
    EXPECT_FALSE((*state->session.try_lock())->has_value());
    store_.set_available(true);
    store_.refuse_writes(false);
    EXPECT_FALSE(stored());
    control("DELETE", "/control/faults");
  }
}

TEST_F(Login, SuccessReplacesAnEarlierSession) {
  fault({{"path", "/api/v1/auth/exchange"}, {"status", 200},
         {"body", {{"access_token", "new-access"}, {"refresh_token", "new-refresh"}, {"expires_at", 5}}}});
  auto state = make_state(Session{"old-access", "old-refresh", std::nullopt}, hooks(), fast_polls());
  ASSERT_TRUE(run(login(*state)).ok());
  EXPECT_EQ(state->session_generation.load(), 1u);
  EXPECT_EQ(stored(), R"({"access_token":"new-access","refresh_token":"new-refresh","expires_at":5})");
  auto held = state->session.try_lock();
  EXPECT_EQ((**held)->access_token, "new-access");
}

class Logout : public Login {};

TEST_F(Logout, LeavesVoiceHidesTheOverlayEndsTheServiceSessionThenForgetsIt) {
  struct Case {
    const char* name;
    Status overlay;
    bool store_available;
    const char* code;  // null: success
  };
  const std::vector<Case> cases = {
      {"all well", {}, true, nullptr},
      {"overlay cannot be hidden", error("overlay_unavailable"), true, nullptr},
      {"store unavailable", {}, false, "secure_storage_unavailable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Session session = open_session();
    ASSERT_TRUE(store_.write(kSessionEntry, session_json(session)).ok());
    store_.set_available(c.store_available);
    const auto before_logouts = requests_to("/api/v1/auth/logout").size();
    const auto before_journal = journal_.entries().size();
    auto state = make_state(session, hooks({}, c.overlay));

    auto outcome = run(logout(*state));
    if (c.code) {
      ASSERT_FALSE(outcome.ok());
      EXPECT_EQ(outcome.error(), c.code);
    } else {
      ASSERT_TRUE(outcome.ok()) << outcome.error().text();
    }
    auto entries = journal_.entries();
    entries.erase(entries.begin(), entries.begin() + static_cast<long>(before_journal));
    EXPECT_EQ(entries, (std::vector<std::string>{"disconnect voice", "hide overlay", "clear voice permissions"}));
    const Json logouts = requests_to("/api/v1/auth/logout");
    ASSERT_EQ(logouts.size() - before_logouts, 1u);
    EXPECT_EQ(logouts.back()["headers"].value("Authorization", ""), "Bearer " + session.access_token);
    EXPECT_EQ(state->session_generation.load(), 1u);
    auto held = state->session.try_lock();
    EXPECT_FALSE((*held)->has_value());
    EXPECT_EQ(stored().has_value(), !c.store_available) << "the entry goes once the store is reachable";
    store_.set_available(true);
    (void)store_.remove(kSessionEntry);
  }
}

TEST_F(Logout, SignedOutStillCompletes) {
  auto state = make_state(std::nullopt, hooks());
  const auto before = requests_to("/api/v1/auth/logout").size();
  auto outcome = run(logout(*state));
  ASSERT_TRUE(outcome.ok());
  EXPECT_TRUE(outcome->is_null());
  EXPECT_EQ(state->session_generation.load(), 1u);
  EXPECT_EQ(requests_to("/api/v1/auth/logout").size(), before);
}

}  // namespace
}  // namespace nubrel::service
